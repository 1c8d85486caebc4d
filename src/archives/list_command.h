#pragma once
// `blurby --list ARCHIVE`: the archive's contents list on standard output,
// one member per line in header order, for scripts.
#include <cstdio>
#include <string_view>

namespace blurby {

// Returns the exit status: 0 when listed, 1 when the archive could not be
// read (then only "blurby: Unable to open archive NAME" on `err`).
int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err);

}  // namespace blurby
