#pragma once

// Files that the engine creates for itself. Every such file is created exclusively, so a name is
// never handed out twice and no other file is ever overwritten by mistake.

#include <filesystem>
#include <string>

namespace mg
{

// Creates a new empty file dir/prefix + hexadecimal digits + extension (extension with its
// point, or empty) and answers its name. An empty dir gives a name without a folder. Raises
// EIOError when no file can be created.
std::string createUniqueFile(const std::string& dir, const std::string& prefix, const std::string& extension);

// Removes a file, ignoring a file that is already gone.
void removeFileQuietly(const std::filesystem::path& path) noexcept;

} // namespace mg
