#include "merge/mgbytestream.h"

#include "merge/mgconsts.h"

#include <algorithm>
#include <cstring>

namespace mg
{

void ByteStream::copyFrom(ByteStream& source, int64_t count)
{
    char buffer[64 * 1024];
    while (count > 0) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(count, sizeof buffer));
        const size_t got = source.read(buffer, want);
        if (got == 0)
            throw EIOError("Unexpected end of the work stream");
        write(std::string_view(buffer, got));
        count -= static_cast<int64_t>(got);
    }
}

void MemoryStream::write(std::string_view bytes)
{
    if (bytes.empty())
        return; // an empty view may have no data pointer at all, which memcpy must not get
    const size_t pos = static_cast<size_t>(m_pos);
    if (pos == m_data.size()) {
        // The usual case: the stream grows at its end, without filling first what is copied next.
        m_data.append(bytes.data(), bytes.size());
    } else {
        if (pos + bytes.size() > m_data.size())
            m_data.resize(pos + bytes.size());
        std::memcpy(m_data.data() + pos, bytes.data(), bytes.size());
    }
    m_pos += static_cast<int64_t>(bytes.size());
}

size_t MemoryStream::read(char* dest, size_t count)
{
    const size_t pos = static_cast<size_t>(m_pos);
    if (pos >= m_data.size())
        return 0;
    const size_t n = std::min(count, m_data.size() - pos);
    std::memcpy(dest, m_data.data() + pos, n);
    m_pos += static_cast<int64_t>(n);
    return n;
}

void MemoryStream::seek(int64_t pos)
{
    m_pos = std::max<int64_t>(0, pos);
}

FileStream::FileStream(const std::filesystem::path& path, Mode mode)
    : m_path(path)
{
    auto flags = std::ios::in | std::ios::out | std::ios::binary;
    if (mode == Mode::CreateNew)
        flags |= std::ios::trunc;
    m_file.open(path, flags);
    if (!m_file)
        throw EIOError("Can't open file " + path.string());
    if (mode == Mode::OpenExisting) {
        m_file.seekg(0, std::ios::end);
        m_size = static_cast<int64_t>(m_file.tellg());
        m_file.seekg(0);
    }
}

FileStream::~FileStream() = default;

void FileStream::failIf(bool failed, const char* what)
{
    if (failed)
        throw EIOError(std::string("Can't ") + what + " file " + m_path.string());
}

void FileStream::write(std::string_view bytes)
{
    m_file.seekp(m_pos);
    m_file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    failIf(!m_file, "write");
    m_pos += static_cast<int64_t>(bytes.size());
    m_size = std::max(m_size, m_pos);
}

size_t FileStream::read(char* dest, size_t count)
{
    if (m_pos >= m_size)
        return 0;
    m_file.flush();
    m_file.seekg(m_pos);
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), m_size - m_pos));
    m_file.read(dest, static_cast<std::streamsize>(want));
    const size_t got = static_cast<size_t>(m_file.gcount());
    m_file.clear();
    m_pos += static_cast<int64_t>(got);
    return got;
}

void FileStream::seek(int64_t pos)
{
    m_pos = std::max<int64_t>(0, pos);
}

void FileStream::truncate()
{
    m_file.flush();
    failIf(!m_file, "write");
    std::error_code ec;
    std::filesystem::resize_file(m_path, static_cast<uintmax_t>(m_pos), ec);
    failIf(static_cast<bool>(ec), "cut");
    m_size = m_pos;
}

void FileStream::close()
{
    if (!m_file.is_open())
        return;
    m_file.close();
    failIf(m_file.fail(), "write");
}

} // namespace mg
