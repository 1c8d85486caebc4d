#pragma once
// The names of the files in the current directory that match a wildcard
// pattern, found with the DOS search for normal, read-only, hidden, system and
// archive files (never directories). Hidden files are the dot files.
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

inline constexpr std::size_t kNameFieldWidth = 12;

// One item of a name list: the name as a 12-character field (what a list
// shows, services/name_field.h: a longer name as its first 6 characters, "~"
// and its last 5) and the whole real name, which is the one to open the file
// with and to sort by.
struct FileNameItem {
  std::string field;
  std::string realName;
};

// Items 0 to `count`: item 0 holds the pattern, items 1 to `count` 12 spaces.
std::vector<FileNameItem> MakeNameList(std::string_view pattern, int count);

// The number of matches of `pattern`; 0 when none, when the pattern is empty
// or longer than 64 characters, when the search cannot start, or when a
// device fails during it. Clears LastFileError and leaves a failure's code.
int CountFiles(std::string_view pattern);

// Searches again for the pattern in item 0 and writes the k-th match, in
// directory order, into item k: its NameField over the first 12 characters
// of the field and its whole name into realName. Stops at the end of the list or at an item whose field is shorter
// than 12, so extra matches are left out. Clears LastFileError and leaves a
// failure's code.
void ReadFileNames(std::vector<FileNameItem>& list);

// True when the search finds a file matching `name` (wildcards allowed; only
// its first 79 characters are used).
bool FileFound(std::string_view name);

}  // namespace blurby
