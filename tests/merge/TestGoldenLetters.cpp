// Golden letters: every folder of the fixtures holds a template and the letter it must merge to.

#include "MergeTestSupport.h"

#include <algorithm>

using namespace mg;
using namespace mgtest;

TEST(GoldenLetters, everyTemplateMergesToItsExpectedLetter)
{
    const std::filesystem::path root = std::filesystem::path(TSLN_FIXTURES_DIR) / "merge";
    std::vector<std::filesystem::path> cases;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "template.rtf"))
            cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty());
    for (const auto& folder : cases) {
        SCOPED_TRACE(folder.filename().string());
        TempDir dir;
        TMgRTF rtf;
        const std::string merged = mergeText(rtf, dir, readFile(folder / "template.rtf"));
        EXPECT_EQ(merged, readFile(folder / "expected.rtf"));
        EXPECT_EQ(braceBalance(merged), 0);
    }
}
