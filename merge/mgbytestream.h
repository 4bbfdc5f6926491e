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

// Room for a long run of bytes that grows without moving them: the system extends its pages in
// place, so bytes that grow from megabytes to more are never held twice on the way.
class GrowingRoom
{
public:
    GrowingRoom() = default;
    GrowingRoom(GrowingRoom&& other) noexcept;
    GrowingRoom& operator=(GrowingRoom&& other) noexcept;
    GrowingRoom(const GrowingRoom&) = delete;
    GrowingRoom& operator=(const GrowingRoom&) = delete;
    ~GrowingRoom() { clear(); }

    void append(std::string_view bytes); // throws std::bad_alloc when the system has no room
    const char* data() const { return m_base; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Hands the whole pages before offset back to the system; the bytes there are gone.
    void dropBefore(size_t offset);
    void clear() noexcept;

private:
    char* m_base = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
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
    int64_t size() const override { return static_cast<int64_t>(length()); }
    size_t length() const { return m_spilled.size() + m_data.size(); } // size() without a virtual call
    void truncate() override;
    bool isMemory() const override { return true; }

    const std::string& data() const
    {
        gather();
        return m_data;
    }
    void reserve(size_t size) { m_data.reserve(size); }
    // A stream written at its end whose final length is unknown (a run's work stream): once the
    // bytes in the string reach the given count, they move on into a growing room, so the stream
    // never copies what it holds to grow. data() and release() gather the bytes again.
    void spillBeyond(size_t count) { m_spillAt = count; }
    // The bytes themselves while the stream stands at its end (else nullptr), for a writer that
    // builds its piece in place; settle() then moves the position to the new end. The string holds
    // only the stream's last bytes once they have spilled: size() is the whole length.
    std::string* appendTarget()
    {
        if (static_cast<size_t>(m_pos) != length())
            return nullptr;
        if (m_data.size() >= m_spillAt)
            spill();
        return &m_data;
    }
    void settle() { m_pos = static_cast<int64_t>(length()); }
    // Hands the bytes over, leaving the stream empty at 0; the string has room for at least
    // capacity bytes.
    std::string release(size_t capacity = 0);
    // Takes bytes as the stream's whole content, standing at their end.
    void adopt(std::string bytes)
    {
        m_spilled.clear();
        m_data = std::move(bytes);
        m_pos = static_cast<int64_t>(m_data.size());
    }

private:
    void spill();
    // Brings spilled bytes back into the string, for the rare use that is not a write at the end.
    void gather() const;

    mutable GrowingRoom m_spilled; // the stream's first bytes once they spill; the string follows
    mutable std::string m_data;
    int64_t m_pos = 0;
    size_t m_spillAt = SIZE_MAX; // never, unless spillBeyond() says when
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
