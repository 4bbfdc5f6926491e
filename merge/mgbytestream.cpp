/*
 * Implements the engine's byte streams: a bulk copy between any two streams, an anonymous memory
 * mapping that grows by remapping, a memory stream whose leading bytes move into such a mapping
 * once its string reaches a set size, and a file stream over std::fstream that keeps its own
 * position and size. A memory stream's content is the mapping's bytes followed by the string's.
 * Reads cross that join directly, while writes away from the end and truncation first gather
 * everything back into the string. Each file write or read seeks to the stored position first, so
 * one position serves both directions.
 */
#include "merge/mgbytestream.h"

#include "merge/mgconsts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace mg
{

void ByteStream::copyFrom(ByteStream& source, int64_t count)
{
    char buffer[64 * 1024];
    while (count > 0) {
        // Copies in buffer-sized chunks: a count of 100000 goes as 65536 bytes, then 34464; a
        // source that yields nothing before the count is reached raises EIOError.
        const size_t want = static_cast<size_t>(std::min<int64_t>(count, sizeof buffer));
        const size_t got = source.read(buffer, want);
        if (got == 0)
            throw EIOError("Unexpected end of the work stream");
        write(std::string_view(buffer, got));
        count -= static_cast<int64_t>(got);
    }
}

GrowingRoom::GrowingRoom(GrowingRoom&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

GrowingRoom& GrowingRoom::operator=(GrowingRoom&& other) noexcept
{
    if (this != &other) {
        // Unmaps this room's own pages before taking the other's; the self-check keeps a self-move
        // from unmapping what it is about to keep.
        clear();
        m_base = std::exchange(other.m_base, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void GrowingRoom::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const size_t needed = m_size + bytes.size();
    if (needed > m_capacity) {
        // Address space is reserved generously: the system backs only the pages written, and
        // moves the mapping's pages rather than its bytes when it must move it.
        constexpr size_t kFirst = size_t { 1 } << 22;
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // A first append of 10 bytes reserves max(0, 10, 4 MiB) = 4 MiB; later growth at least
        // doubles, then rounds up to whole pages.
        size_t capacity = std::max({ m_capacity * 2, needed, kFirst });
        capacity = (capacity + page - 1) / page * page;
        void* grown = m_base
            ? ::mremap(m_base, m_capacity, capacity, MREMAP_MAYMOVE)
            : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // On failure the old mapping, size and capacity stay as they were.
        if (grown == MAP_FAILED)
            throw std::bad_alloc();
        m_base = static_cast<char*>(grown);
        m_capacity = capacity;
    }
    std::memcpy(m_base + m_size, bytes.data(), bytes.size());
    m_size = needed;
}

void GrowingRoom::dropBefore(size_t offset)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Only whole pages are dropped: with 4096-byte pages, an offset of 10000 drops 8192 bytes and
    // keeps the rest; m_size does not change.
    const size_t whole = std::min(offset, m_size) / page * page;
    if (whole > 0)
        ::madvise(m_base, whole, MADV_DONTNEED);
}

void GrowingRoom::clear() noexcept
{
    if (m_base)
        ::munmap(m_base, m_capacity);
    m_base = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void MemoryStream::write(std::string_view bytes)
{
    if (bytes.empty())
        return; // an empty view may have no data pointer at all, which memcpy must not get
    // appendTarget() may spill the string into the room first, so this append starts on a short
    // string.
    if (std::string* end = appendTarget()) {
        // The usual case: the stream grows at its end, without filling first what is copied next.
        end->append(bytes.data(), bytes.size());
        settle();
        return;
    }
    gather();
    const size_t pos = static_cast<size_t>(m_pos);
    // A seek past the end leaves a gap that resize fills with zeros: at position 10 of a 4-byte
    // stream, writing 3 bytes gives 13 bytes with 4 to 9 zero.
    if (pos + bytes.size() > m_data.size())
        m_data.resize(pos + bytes.size());
    std::memcpy(m_data.data() + pos, bytes.data(), bytes.size());
    m_pos += static_cast<int64_t>(bytes.size());
}

size_t MemoryStream::read(char* dest, size_t count)
{
    size_t pos = static_cast<size_t>(m_pos);
    size_t n = 0;
    if (pos < m_spilled.size()) {
        n = std::min(count, m_spilled.size() - pos);
        std::memcpy(dest, m_spilled.data() + pos, n);
        pos += n;
    }
    // With 100 spilled bytes, 50 in the string, position 90 and count 30, ten bytes come from the
    // room and twenty from the string at 0.
    const size_t inString = pos - m_spilled.size();
    if (n < count && inString < m_data.size()) {
        const size_t more = std::min(count - n, m_data.size() - inString);
        std::memcpy(dest + n, m_data.data() + inString, more);
        n += more;
    }
    m_pos += static_cast<int64_t>(n);
    return n;
}

void MemoryStream::seek(int64_t pos)
{
    // Negative positions clamp to 0; positions past the end are allowed.
    m_pos = std::max<int64_t>(0, pos);
}

void MemoryStream::truncate()
{
    gather();
    // A position past the end lengthens the data with zeros instead of cutting it.
    m_data.resize(static_cast<size_t>(m_pos));
}

void MemoryStream::spill()
{
    m_spilled.append(m_data);
    // A string whose capacity is more than twice the spill mark is freed and re-reserved at the
    // mark; otherwise clear() keeps its capacity for the next stretch.
    if (m_data.capacity() / 2 > m_spillAt) {
        // A string that grew far beyond the mark would keep its pages while the room holds a copy.
        std::string().swap(m_data);
        m_data.reserve(m_spillAt);
    } else {
        m_data.clear();
    }
}

void MemoryStream::gather() const
{
    if (m_spilled.empty())
        return;
    std::string whole;
    whole.reserve(m_spilled.size() + m_data.size());
    whole.append(m_spilled.data(), m_spilled.size());
    // The room is unmapped before the string's bytes are appended, so the spilled bytes are held
    // twice only during their own copy.
    m_spilled.clear();
    whole.append(m_data);
    m_data = std::move(whole);
}

std::string MemoryStream::release(size_t capacity)
{
    std::string bytes;
    if (m_spilled.empty()) {
        bytes = std::move(m_data);
    } else {
        // Copied a stretch at a time, each stretch's pages given back once copied: the letter
        // stands in memory about once while it moves into its string.
        constexpr size_t kStretch = size_t { 1 } << 20;
        bytes.reserve(std::max(capacity, m_spilled.size() + m_data.size()));
        for (size_t at = 0; at < m_spilled.size(); at += kStretch) {
            const size_t n = std::min(kStretch, m_spilled.size() - at);
            bytes.append(m_spilled.data() + at, n);
            // Each copied megabyte's pages go back to the system at once.
            m_spilled.dropBefore(at + n);
        }
        m_spilled.clear();
        bytes.append(m_data);
    }
    // Also resets the string left behind by the move.
    m_data.clear();
    m_pos = 0;
    return bytes;
}

FileStream::FileStream(const std::filesystem::path& path, Mode mode)
    : m_path(path)
{
    auto flags = std::ios::in | std::ios::out | std::ios::binary;
    // Without trunc, in|out opening fails when the file does not exist, so OpenExisting needs the
    // file to be there.
    if (mode == Mode::CreateNew)
        flags |= std::ios::trunc;
    m_file.open(path, flags);
    if (!m_file)
        throw EIOError("Can't open file " + path.string());
    if (mode == Mode::OpenExisting) {
        // Size is measured once here; afterwards m_size is kept up to date by write() and
        // truncate().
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
    // Flushing makes pending writes visible to the read; clear() afterwards resets the end-of-file
    // flags the read may set, so later writes still work.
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
    // Buffered bytes must reach the file before resize_file cuts it, or they would land past the
    // cut.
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
    // Closing flushes the buffer, so a failure here is reported as a write error.
    failIf(m_file.fail(), "write");
}

} // namespace mg
