// The merge component: run operations, outputs, work files, template loading, aliases.

#include "MergeTestSupport.h"

#include <regex>

using namespace mg;
using namespace mgtest;

namespace
{

// The merged text differs from the template only in \fcharset, 0 becoming 1, the component's
// default Charset.
const std::string kLetter = "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 Dear consumer,\\par}";
const std::string kMerged = "{\\rtf1{\\fonttbl{\\f0\\fcharset1 Arial;}}\\f0 Dear consumer,\\par}";

class MergeComponent : public ::testing::Test
{
protected:
    // Writes the text into template.rtf in the temporary folder and points InFile at it, so each
    // call replaces what the next run reads.
    void useTemplate(const std::string& text)
    {
        writeFile(dir.file("template.rtf"), text);
        rtf.SetInFile(dir.file("template.rtf"));
    }
    // Runs a call that must throw EMgError and checks that the component recorded the failure,
    // with LastRunSucceeded false and LastError equal to the message. Returns the message; a call
    // that returns normally is a test failure and yields an empty string.
    template <typename Run> std::string failureOf(Run run)
    {
        try {
            run();
        } catch (const EMgError& e) {
            EXPECT_FALSE(rtf.LastRunSucceeded());
            EXPECT_EQ(rtf.LastError(), e.what());
            return e.what();
        }
        ADD_FAILURE() << "the run succeeded";
        return {};
    }

    // dir is declared before rtf, so members are destroyed in reverse and the temporary folder
    // outlives the component.
    TempDir dir;
    TMgRTF rtf;
};

} // namespace

TEST_F(MergeComponent, startsWithoutErrorsAndWithItsDefaults)
{
    // Before any run, LastError already reads "No errors." while LastRunSucceeded is false.
    EXPECT_EQ(rtf.LastError(), "No errors.");
    EXPECT_FALSE(rtf.LastRunSucceeded());
    EXPECT_EQ(rtf.OutFile(), "outfile.doc");
    EXPECT_EQ(rtf.TrueValue(), "True");
    EXPECT_EQ(rtf.FalseValue(), "False");
    EXPECT_EQ(rtf.Charset(), 1);
    EXPECT_EQ(rtf.Lang(), 0);
    // The options byte is 10, the sum of the flags 2 and 8.
    EXPECT_EQ(rtf.Options().toByte(), 2 + 8);
    EXPECT_TRUE(rtf.DisableControls());
}

TEST_F(MergeComponent, streamOutputEndsExactlyAtTheMergedLength)
{
    useTemplate(kLetter);
    // Each stream holds 5000 bytes and sits at 123 before the run. Afterwards it must hold exactly
    // kMerged, which is shorter, with its position at 0, so old bytes past the merged length must
    // not remain.
    const struct {
        const char* name;
        std::unique_ptr<ByteStream> stream;
    } cases[] = {
        { "memory stream", std::make_unique<MemoryStream>(std::string(5000, 'x')) },
        { "string stream", std::make_unique<StringStream>(std::string(5000, 'x')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.stream->seek(123);
        rtf.ExecuteToStream({}, *c.stream);
        EXPECT_TRUE(rtf.LastRunSucceeded());
        EXPECT_EQ(rtf.LastError(), "No errors.");
        EXPECT_EQ(c.stream->position(), 0);
        EXPECT_EQ(static_cast<MemoryStream&>(*c.stream).data(), kMerged);
        // A run into a stream leaves no work file in the folder.
        EXPECT_TRUE(dir.workFiles().empty());
    }
}

TEST_F(MergeComponent, aWorkFileServesOnlyOutputsThatAreNoMemoryStream)
{
    // The scan's event looks into the temporary folder while the run is under way.
    useTemplate("{\\rtf1 \\\\SCAN(),while(FALSE)\\\\x\\\\ENDSCAN\\\\}");
    size_t during = 0;
    // The event counts the folder's work files while the run is in progress. during is reset to 99
    // in each case, so an event that never fires fails the check.
    rtf.OnScanRecord = [&](TMgScanInfo&) { during = dir.workFiles().size(); };
    rtf.SetOutFile(dir.file("letter.doc"));
    // No stream: the run writes OutFile.
    const struct {
        const char* name;
        std::unique_ptr<ByteStream> stream;
        size_t workFiles;
    } cases[] = {
        { "memory stream", std::make_unique<MemoryStream>(), 0 },
        { "string stream", std::make_unique<StringStream>(), 1 },
        { "file", nullptr, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        during = 99;
        // A memory stream needs no work file, while a string stream or OutFile uses one. After
        // each run none remains.
        c.stream ? rtf.ExecuteToStream({}, *c.stream) : rtf.Execute({});
        EXPECT_EQ(during, c.workFiles);
        EXPECT_TRUE(dir.workFiles().empty());
    }
}

TEST_F(MergeComponent, aRunIntoAStreamLeavesTheOutFileAlone)
{
    const std::string outFile = dir.file("letter.doc");
    rtf.SetOutFile(outFile);
    writeFile(outFile, "earlier letter");
    useTemplate(kLetter);
    MemoryStream out;
    // The stream run leaves OutFile untouched even though it is set and the file exists.
    rtf.ExecuteToStream({}, out);
    EXPECT_EQ(readFile(outFile), "earlier letter");
}

TEST_F(MergeComponent, fileOutputReplacesTheEarlierFileOnlyWhenTheRunSucceeds)
{
    const std::string outFile = dir.file("letter.doc");
    rtf.SetOutFile(outFile);
    writeFile(outFile, "earlier letter");

    // The first template fails on its capitalised header and the second on its cut-off colour
    // table. Both leave the earlier file as it was.
    useTemplate("{\\RTF1 not a template}");
    failureOf([&] { rtf.Execute({}); });
    EXPECT_EQ(readFile(outFile), "earlier letter");

    useTemplate("{\\rtf1{\\colortbl;\\red1");
    failureOf([&] { rtf.Execute({}); });
    EXPECT_EQ(readFile(outFile), "earlier letter");

    useTemplate(kLetter);
    rtf.Execute({});
    EXPECT_EQ(readFile(outFile), kMerged);
    // filesIn's order is not relied on, so the names are sorted first. After the success, only the
    // letter and the template remain.
    std::vector<std::string> files = dir.filesIn(dir.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> { "letter.doc", "template.rtf" }));
    EXPECT_TRUE(dir.workFiles().empty());
}

TEST_F(MergeComponent, aFailedRunLeavesTheCallersStreamAsItWas)
{
    const std::string before = "caller's bytes";
    const struct {
        const char* name;
        std::string templateText;
        const char* message;
    } cases[] = {
        { "header in capitals", "{\\RTF1 x}", "Template is not RTF file." },
        { "blank before the header", " {\\rtf1 x}", "Template is not RTF file." },
        { "empty file", "", "Template is not RTF file." },
        { "broken colour table", "{\\rtf1{\\colortbl;\\red1", "Can't read color table from input file" },
        { "font charset without number", "{\\rtf1{\\fonttbl{\\f0\\fcharset Arial;}}}",
            "Can't define font charset in input file" },
        { "unclosed scan", "{\\rtf1 \\\\SCAN(),while(FALSE)\\\\ x}",
            "Nesting error - endscan expected, but end of document found" },
        { "unclosed condition", "{\\rtf1 \\\\IF(TRUE)\\\\ x}", "Endif expected, but end of document found" },
        { "bad tag", "{\\rtf1 \\\\MID('x')\\\\}",
            "Illegal function use: MID('x') - number of arguments is less than minimum required" },
        { "failure in the second pass", "{\\rtf1 x\\\\1/0\\\\}",
            "Division by zero. Operation \"/\", expression 1/0" },
    };
    // Cases range from the header check through errors found while evaluating. Each must fail with
    // its own message, leave the caller's bytes exactly as they were, and leave no work file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useTemplate(c.templateText);
        StringStream stream(before);
        EXPECT_EQ(failureOf([&] { rtf.ExecuteToStream({}, stream); }), c.message);
        EXPECT_EQ(stream.data(), before);
        EXPECT_TRUE(dir.workFiles().empty());
    }
}

TEST_F(MergeComponent, aMissingTemplateFailsOnEveryRun)
{
    useTemplate(kLetter);
    MemoryStream out;
    rtf.ExecuteToStream({}, out);
    std::filesystem::remove(dir.file("template.rtf"));
    // The template removed after a good run makes both later runs fail with its path in the
    // message. An empty InFile gives the same message with nothing after the colon.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(failureOf([&] { rtf.ExecuteToStream({}, out); }),
            "Can't read report template from file: " + dir.file("template.rtf"));
    rtf.SetInFile("");
    EXPECT_EQ(failureOf([&] { rtf.ExecuteToStream({}, out); }), "Can't read report template from file: ");
}

// The template is read with the system's own calls: what is no regular file reads as missing, an
// empty file as a template that is no RTF.
TEST_F(MergeComponent, aTemplateThatIsNoRegularFileReadsAsMissing)
{
    MemoryStream out;
    const std::string folder = dir.file("folder.rtf");
    std::filesystem::create_directory(folder);
    rtf.SetInFile(folder);
    // A folder named like a template is reported as missing, while an empty regular file is read
    // and then rejected as no RTF.
    EXPECT_EQ(
        failureOf([&] { rtf.ExecuteToStream({}, out); }), "Can't read report template from file: " + folder);
    useTemplate("");
    EXPECT_EQ(failureOf([&] { rtf.ExecuteToStream({}, out); }), "Template is not RTF file.");
    useTemplate(kLetter);
    // A good template still runs after both failures, so neither left anything behind that stops
    // the next run.
    rtf.ExecuteToStream({}, out);
    EXPECT_TRUE(rtf.LastRunSucceeded());
}

TEST_F(MergeComponent, executeAndOpenHandsTheFileToTheOpener)
{
    useTemplate(kLetter);
    rtf.SetOutFile(dir.file("letter.doc"));
    // With no DocumentOpener set, the run fails with the message about no associated application.
    EXPECT_EQ(failureOf([&] { rtf.ExecuteAndOpen({}, 1); }),
        "Failed to open report results. Error message: There is no application associated with the given "
        "filename extension.");

    std::string opened;
    // The opener receives the OutFile path. Returning 42 lets the run succeed, while returning 2
    // gives the file-not-found message.
    rtf.DocumentOpener = [&](const std::string& name, int) {
        opened = name;
        return 42;
    };
    rtf.ExecuteAndOpen({}, 1);
    EXPECT_EQ(opened, dir.file("letter.doc"));
    EXPECT_TRUE(rtf.LastRunSucceeded());

    rtf.DocumentOpener = [](const std::string&, int) { return 2; };
    EXPECT_EQ(failureOf([&] { rtf.ExecuteAndOpen({}, 1); }),
        "Failed to open report results. Error message: The specified file was not found.");
}

TEST_F(MergeComponent, dataSetControlsLeaveTheRunAsTheyCame)
{
    NamedDataSet paused("Q1"), running("Q2");
    // paused begins with one disable and running with none. After both the successful and the
    // failed run, each count is back where it began.
    paused.disableCount = 1;
    useTemplate(kLetter);
    MemoryStream out;
    rtf.ExecuteToStream({ &paused, &running }, out);
    EXPECT_EQ(paused.disableCount, 1);
    EXPECT_EQ(running.disableCount, 0);

    useTemplate("not rtf");
    failureOf([&] { rtf.ExecuteToStream({ &paused, &running }, out); });
    EXPECT_EQ(paused.disableCount, 1);
    EXPECT_EQ(running.disableCount, 0);
}

TEST_F(MergeComponent, finishedEventFollowsASuccessfulRun)
{
    useTemplate(kLetter);
    int finished = 0;
    // OnFinished fires once per successful run with the component as sender. The failed run with
    // template "x" leaves the count at 1.
    rtf.OnFinished = [&](TMgBaseReport& sender) {
        EXPECT_EQ(&sender, &rtf);
        ++finished;
    };
    MemoryStream out;
    rtf.ExecuteToStream({}, out);
    EXPECT_EQ(finished, 1);
    useTemplate("x");
    failureOf([&] { rtf.ExecuteToStream({}, out); });
    EXPECT_EQ(finished, 1);
}

TEST_F(MergeComponent, createFileNameNeverGivesTheSameNameTwice)
{
    const std::string folder = dir.path().string();
    // CreateFileName creates the file it names, so the second call, whose folder has a trailing
    // slash, must pick another name. Names are the prefix, upper-case hex digits and the
    // extension, .doc when none is given, with a leading dot in the extension not doubled.
    const std::string first = rtf.CreateFileName(folder, "r", "txt");
    const std::string second = rtf.CreateFileName(folder + "/", "r", "txt");
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::regex_match(first, std::regex(folder + "/r[0-9A-F]+\\.txt")));
    EXPECT_TRUE(std::regex_match(rtf.CreateFileName(folder, "p"), std::regex(folder + "/p[0-9A-F]+\\.doc")));
    EXPECT_TRUE(
        std::regex_match(rtf.CreateFileName(folder, "p", ".rtf"), std::regex(folder + "/p[0-9A-F]+\\.rtf")));
    try {
        // A folder that does not exist throws EIOError naming that folder.
        rtf.CreateFileName(folder + "/missing", "r");
        FAIL() << "no error";
    } catch (const EIOError& e) {
        EXPECT_EQ(std::string(e.what()), "CreateFileName: directory " + folder + "/missing does not exist");
    }
}

TEST_F(MergeComponent, createFileNameWithoutFolderIsRelative)
{
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // With an empty folder the name has no directory part, and the file is created in the current
    // directory. That directory is restored before any check runs.
    const std::string name = rtf.CreateFileName("", "r", "txt");
    std::filesystem::current_path(old);
    EXPECT_TRUE(std::regex_match(name, std::regex("r[0-9A-F]+\\.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name));
}

namespace
{

// Exposes the run's alias list without running a merge.
class AliasReport : public TMgRTF
{
public:
    // setRunDataSets fills the list that DataSetIndexOfAlias searches, with no template and no
    // run.
    void use(const std::vector<TMgDataSet*>& dataSets) { setRunDataSets(dataSets); }
};

} // namespace

TEST(MergeAliases, aliasesNameDataSetsByLetterOrName)
{
    NamedDataSet q1("Q1"), q2("Q2"), b("B");
    AliasReport report;
    report.use({ &q1, &q2 });
    const struct {
        const char* alias;
        int index;
    } twoSets[] = { { "a", 0 }, { "A", 0 }, { "b", 1 }, { " q2 ", 1 }, { "c", 2 }, { "Q3", -1 }, { "", -1 },
        { "1", -1 } };
    for (const auto& c : twoSets) {
        SCOPED_TRACE(c.alias);
        EXPECT_EQ(report.DataSetIndexOfAlias(c.alias), c.index);
    }
    report.use({ &q1, &q2, &b });
    // Once a set is named B, "b" finds it by name at 2 instead of by place at 1, while "a" still
    // gives 0.
    EXPECT_EQ(report.DataSetIndexOfAlias("b"), 2);
    EXPECT_EQ(report.DataSetIndexOfAlias("a"), 0);
    // One-character aliases: a data set so named is found first, by name; otherwise a letter
    // names the set of its place, and anything else names none.
    NamedDataSet under("_"), x("x");
    const struct {
        std::vector<TMgDataSet*> sets;
        const char* alias;
        int index;
    } oneCharacter[] = {
        { { &q1, &q2 }, "_", -1 },
        { { &q1, &under }, "_", 1 },
        { { &q1, &under }, "b", 1 },
        { { &q1, &q2, &x }, "X", 2 },
        { { &q1, &q2, &x }, "b", 1 },
        { { &x, &q1 }, "x", 0 },
        { { &x, &q1 }, "a", 0 },
        { { &q1, &q2 }, "z", 25 },
        { { &q1, &q2 }, " ", -1 },
        { { &q1, &q2 }, "\xC9", -1 },
    };
    for (const auto& c : oneCharacter) {
        SCOPED_TRACE(c.alias);
        report.use(c.sets);
        EXPECT_EQ(report.DataSetIndexOfAlias(c.alias), c.index);
    }
}
