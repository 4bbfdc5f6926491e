#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

// A template in a file of its own temporary folder for the life of a benchmark: the engine reads
// its templates from files.
class TemplateFile
{
public:
    explicit TemplateFile(const std::string& body)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tsln-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_dir = pattern;
        m_name = (m_dir / "letter.rtf").string();
        std::ofstream(m_name, std::ios::binary) << body;
    }
    ~TemplateFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TemplateFile(const TemplateFile&) = delete;
    TemplateFile& operator=(const TemplateFile&) = delete;

    const std::string& name() const { return m_name; }

private:
    std::filesystem::path m_dir;
    std::string m_name;
};
