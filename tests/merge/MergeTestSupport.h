#pragma once

// Helpers of the engine's tests: a private temporary folder (also the process's TMPDIR, so the
// engine's work files land in it and can be counted), file access and a one-call merge.

#include "merge/mgbytestream.h"
#include "merge/mgrtf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mgtest
{

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder per test that is also TMPDIR while the test runs.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tsln-merge-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        m_work = m_path / "tmp";
        std::filesystem::create_directory(m_work);
        if (const char* old = std::getenv("TMPDIR"))
            m_oldTmp = old, m_hadTmp = true;
        ::setenv("TMPDIR", m_work.c_str(), 1);
    }
    ~TempDir()
    {
        if (m_hadTmp)
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // Files the engine left in the temporary folder.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_work))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> filesIn(const std::filesystem::path& dir) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_work;
    std::string m_oldTmp;
    bool m_hadTmp = false;
};

// Merges a template text into a memory stream and answers the result.
inline std::string mergeText(mg::TMgRTF& rtf, const TempDir& dir, const std::string& templateText,
    const std::vector<mg::TMgDataSet*>& dataSets = {})
{
    const std::string name = dir.file("template.rtf");
    writeFile(name, templateText);
    rtf.SetInFile(name);
    mg::MemoryStream out;
    rtf.ExecuteToStream(dataSets, out);
    return out.data();
}

inline int braceBalance(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            // Binary data after \binN holds no braces of the document.
            if (rtf.compare(i + 1, 3, "bin") == 0) {
                size_t end = i + 4;
                while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])))
                    ++end;
                const size_t count = std::stoul("0" + rtf.substr(i + 4, end - i - 4));
                i = end + (end < rtf.size() && rtf[end] == ' ' ? 1 : 0) + count - 1;
                continue;
            }
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}')
            --depth;
    }
    return depth;
}

} // namespace mgtest

namespace mgtest
{

// A data set with a name and nothing else, that counts how its controls are paused.
class NamedDataSet : public mg::TMgDataSet
{
public:
    explicit NamedDataSet(std::string name)
        : m_name(std::move(name))
    {
    }
    std::string Name() const override { return m_name; }
    int FieldCount() const override { return 0; }
    mg::TMgField* Fields(int) override { return nullptr; }
    mg::TMgField* FindField(const std::string&) override { return nullptr; }
    void First() override { }
    void Next() override { }
    void Prior() override { }
    void Last() override { }
    bool Bof() const override { return true; }
    bool Eof() const override { return true; }
    bool IsEmpty() const override { return true; }
    void DisableControls() override { ++disableCount; }
    void EnableControls() override { --disableCount; }

    int disableCount = 0;

private:
    std::string m_name;
};

} // namespace mgtest

namespace mgtest
{

// Merges a template body between "{\rtf1 " and "}" and answers the merged body; the whole
// letter must keep its groups balanced.
inline std::string mergeBody(mg::TMgRTF& rtf, const TempDir& dir, const std::string& body,
    const std::vector<mg::TMgDataSet*>& dataSets)
{
    const std::string head = "{\\rtf1 ";
    const std::string merged = mergeText(rtf, dir, head + body + "}", dataSets);
    EXPECT_EQ(braceBalance(merged), 0) << merged;
    if (merged.size() < head.size() + 1 || merged.compare(0, head.size(), head) != 0)
        return merged;
    return merged.substr(head.size(), merged.size() - head.size() - 1);
}

// The message of the error a merge raises; "" when it succeeds.
inline std::string mergeError(mg::TMgRTF& rtf, const TempDir& dir, const std::string& body,
    const std::vector<mg::TMgDataSet*>& dataSets)
{
    try {
        mergeText(rtf, dir, "{\\rtf1 " + body + "}", dataSets);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace mgtest
