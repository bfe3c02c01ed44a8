#pragma once
// Whole-file reading and replacing for the configuration files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tolmar {

// Larger files are refused: no configuration text comes near it.
inline constexpr size_t WHOLE_FILE_LIMIT = 16 * 1024 * 1024;

// The whole of a regular file of at most WHOLE_FILE_LIMIT bytes.
Result<std::string> read_whole_file(const std::string& path);

// Whether nothing at all is at the path (not even a dangling link).
bool path_is_missing(const std::string& path);

// Writes the bytes to a new file in the same folder and renames it over the
// path, so a crash or a full disk leaves either the old or the new file,
// never a cut one. An existing file's permission bits are kept.
Status replace_file_contents(const std::string& path, std::string_view bytes);

enum class NewFile : uint8_t { Created, NameTaken };

// Writes the bytes to a new file beside the path and gives it the path's
// name only once every byte is on the disk, never replacing what has that
// name already (NameTaken then): a full disk leaves neither a cut file nor
// the temporary one.
Result<NewFile> create_file_with_contents(const std::string& path, std::string_view bytes);

// The folder's entry names in the system's listing order, without "." and
// "..".
Result<std::vector<std::string>> list_folder_entries(const std::string& folder);

// Copies a regular file to a new file beside the target, checks that the
// copy has the source's size, and renames it over the target, so a failure
// halfway (a full disk) leaves no partial file. The error is the system's
// own text.
Status copy_file_checked(const std::string& source, const std::string& target);

}  // namespace tolmar
