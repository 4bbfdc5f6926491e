/*
 * Creates new empty files under names built from a millisecond clock and random hexadecimal
 * digits, and removes files without reporting errors. createUniqueFile builds each candidate name
 * with uniquePart, which joins two hexDigits results, and lets an exclusive open reject any name
 * already taken.
 */
#include "merge/output/mgworkfile.h"

#include "merge/mgconsts.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace mg
{

namespace
{

// Pads to width with zeros; trimZeros then strips leading zeros but keeps one for zero, so 0xA3F
// at width 8 gives "00000A3F", then "A3F".
std::string hexDigits(uint32_t value, int width, bool trimZeros)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", width, value);
    std::string s(buffer);
    if (trimZeros) {
        const size_t first = s.find_first_not_of('0');
        s = first == std::string::npos ? "0" : s.substr(first);
    }
    return s;
}

// The clock in milliseconds as up to eight hexadecimal digits, then four random ones.
std::string uniquePart(std::mt19937& random)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::uniform_int_distribution<uint32_t> pick(0, 65534);
    return hexDigits(static_cast<uint32_t>(ms), 8, true) + hexDigits(pick(random), 4, false);
}

} // namespace

std::string createUniqueFile(const std::string& dir, const std::string& prefix, const std::string& extension)
{
    // One generator per thread, seeded once.
    static thread_local std::mt19937 random { std::random_device {}() };
    const std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string name = folder + prefix + uniquePart(random) + extension;
        // O_EXCL fails with EEXIST on an existing name, so a clash only leads to another attempt;
        // the file gets owner-only permissions.
        const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            throw EIOError("Can't create file " + name + ": " + std::strerror(errno));
    }
    throw EIOError("Can't create a unique file in " + (dir.empty() ? std::string(".") : dir));
}

void removeFileQuietly(const std::filesystem::path& path) noexcept
{
    // The error_code overload reports failure in ec instead of throwing, which keeps the function
    // noexcept.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace mg
