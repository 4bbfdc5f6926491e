#pragma once

// Seekable byte streams the engine reads and writes: the caller's output, the work stream of a
// run and the final file. std::iostream cannot be cut to a length, which a merge into a stream
// that already held a longer template needs, so the engine has its own small stream classes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace mg
{

class ByteStream
{
public:
    virtual ~ByteStream() = default;

    virtual void write(std::string_view bytes) = 0;
    // Reads up to count bytes at the position; answers how many were read.
    virtual size_t read(char* dest, size_t count) = 0;
    virtual int64_t position() const = 0;
    virtual void seek(int64_t pos) = 0;
    virtual int64_t size() const = 0;
    // Cuts the stream at the current position.
    virtual void truncate() = 0;
    // A stream that lives in memory; a merge into one keeps its intermediate output in memory too.
    virtual bool isMemory() const { return false; }

    // Copies count bytes from the position of source to the position of this stream.
    void copyFrom(ByteStream& source, int64_t count);
};

class MemoryStream : public ByteStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string data)
        : m_data(std::move(data))
    {
    }

    void write(std::string_view bytes) override;
    size_t read(char* dest, size_t count) override;
    int64_t position() const override { return m_pos; }
    void seek(int64_t pos) override;
    int64_t size() const override { return static_cast<int64_t>(m_data.size()); }
    void truncate() override { m_data.resize(static_cast<size_t>(m_pos)); }
    bool isMemory() const override { return true; }

    const std::string& data() const { return m_data; }
    void reserve(size_t size) { m_data.reserve(size); }
    // The bytes themselves while the stream stands at its end (else nullptr), for a writer that
    // builds its piece in place; settle() then moves the position to the new end.
    std::string* appendTarget() { return static_cast<size_t>(m_pos) == m_data.size() ? &m_data : nullptr; }
    void settle() { m_pos = static_cast<int64_t>(m_data.size()); }
    // Hands the bytes over, leaving the stream empty at 0.
    std::string release()
    {
        std::string bytes = std::move(m_data);
        m_data.clear();
        m_pos = 0;
        return bytes;
    }
    // Takes bytes as the stream's whole content, standing at their end.
    void adopt(std::string bytes)
    {
        m_data = std::move(bytes);
        m_pos = static_cast<int64_t>(m_data.size());
    }

private:
    std::string m_data;
    int64_t m_pos = 0;
};

// A stream over a text that is not a memory stream for the engine's purposes: a merge into it
// goes through a work file, as merges into any stream other than a memory stream do.
class StringStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    bool isMemory() const override { return false; }
};

// A file opened for reading and writing. Errors raise EIOError.
class FileStream : public ByteStream
{
public:
    enum class Mode { CreateNew, OpenExisting };
    FileStream(const std::filesystem::path& path, Mode mode);
    ~FileStream() override;

    void write(std::string_view bytes) override;
    size_t read(char* dest, size_t count) override;
    int64_t position() const override { return m_pos; }
    void seek(int64_t pos) override;
    int64_t size() const override { return m_size; }
    void truncate() override;

    const std::filesystem::path& path() const { return m_path; }
    void close();

private:
    void failIf(bool failed, const char* what);

    std::filesystem::path m_path;
    std::fstream m_file;
    int64_t m_pos = 0;
    int64_t m_size = 0;
};

} // namespace mg
