#pragma once
#include <string_view>

namespace blurby {

// Deletes the file `name` (1 to 64 characters; letter case need not match).
// A failure (no such file, a read-only file, a directory, a device failure)
// is only left in LastFileError: the caller goes on.
void DeleteFile(std::string_view name);

}  // namespace blurby
