#pragma once
// `blurby --list ARCHIVE`: the archive's contents list on standard output,
// one member per line in header order with its whole name, every member
// however many, for scripts.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_reader.h"

namespace blurby {

// Exit statuses of the listing.
inline constexpr int kListComplete = 0;    // the whole directory was read
inline constexpr int kListUnreadable = 1;  // the archive could not be opened or read
inline constexpr int kListDamaged = 3;     // a damaged header ended the walk after some members

// How names may reach the terminal: as UTF-8, or in a locale that is not
// UTF-8 as printable ASCII only.
enum class NameCharset { Utf8, Ascii };

// `text` with every control character (and every byte that is not valid
// UTF-8, or with Ascii every byte of 128 or more) as "?".
std::string CleanListText(std::string_view text, NameCharset charset);

// What an archive is not when the reader knows no type of it.
inline constexpr const char* kNotAnArchiveWeRead = "not an archive BLURBY reads";

// The one line for an archive whose walk ended `outcome` without a member:
// "blurby: NAME: no such file", "blurby: NAME: not an archive BLURBY reads"
// (a name of no type the reader knows), else "blurby: Unable to open archive
// NAME".
std::string UnreadableArchiveMessage(std::string_view archiveName, const WalkOutcome& outcome,
                                     NameCharset charset);

// Returns the exit status. Unreadable: only UnreadableArchiveMessage on `err`. Damaged: the members read so far on `out`, then one line on
// `err` saying where the walk stopped. The charset comes from the locale.
int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err);
int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err,
                   NameCharset charset);

// Several archives one after another, each after a "==> NAME <==" line when
// there are two or more (an empty line between them); the highest status.
int RunListCommands(const std::vector<std::string>& archiveNames, std::FILE* out, std::FILE* err,
                    NameCharset charset);

}  // namespace blurby
