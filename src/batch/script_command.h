#pragma once
// The script modes: `--diz [--raw] ARCHIVE`, `--check [DIR | ARCHIVE...]`,
// `--export FORMAT [-o FILE] [DIR]` and `--list ARCHIVE...`, the first
// three and --list with `--json`. They draw nothing; standard output carries
// the result, standard error one line for each problem and, when it is a
// terminal and a run over many archives takes a while, a progress line.
#include <cstdio>
#include <string_view>
#include <vector>

namespace blurby {

// Exit statuses of --diz.
inline constexpr int kDizShown = 0;
inline constexpr int kDizUnreadable = 1;  // cannot be opened, or of no known type
inline constexpr int kDizUsage = 2;
inline constexpr int kDizDamaged = 3;     // its directory is damaged
inline constexpr int kDizMissing = 4;     // it has no FILE_ID.DIZ
inline constexpr int kDizMemberUnreadable = 5;  // encrypted, a link, a damaged member, too large

// `args` without the program's name. Returns the exit status.
int RunScriptCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err);

}  // namespace blurby
