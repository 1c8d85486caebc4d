#pragma once
// Writing a whole file at once, with the file layer's DOS semantics: names are
// matched case-insensitively and read-only (owner's write bit clear) is
// refused even for root.
#include <cstdint>
#include <string>
#include <string_view>

namespace blurby::platform {

// Makes `name` hold exactly `bytes`. A missing file is created as an ordinary
// file; an existing one (in any letter case) is replaced under its own
// spelling and keeps its mode. A read-only file, a directory, a link or
// anything but a regular file is refused with 5 and left alone. The bytes go
// to a new file beside it first, renamed over the old one only once complete,
// so a failure (a read-only directory, a full disk) leaves the old file as it
// was and nothing new behind. Returns 0 or the DOS error code.
int WriteWholeFile(std::string_view name, std::string_view bytes);

// Creates `path` (exactly that name, in a private directory) holding `bytes`.
// 0 or the DOS error code; nothing is left on failure.
int WriteFileAt(const std::string& path, std::string_view bytes);

// True when a file of `bytes` would pass this program's file size limit
// (ulimit -f): writing it then fails with "no room" although the disk has
// room. The program ignores SIGXFSZ, so the limit is a write error, never
// its end.
bool OverFileSizeLimit(std::uint64_t bytes);

}  // namespace blurby::platform
