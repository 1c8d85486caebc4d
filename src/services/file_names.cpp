/*
 * Runs the DOS file search to count the matches of a wildcard pattern, fill a list with their
 * names or test for one match. MakeNameList puts the pattern in item 0, where ReadFileNames picks
 * it up. Counting and filling are separate searches, so their results can differ if the directory
 * changes in between; the list's length bounds the second.
 */
#include "services/file_names.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "services/file_error.h"
#include "services/name_field.h"

namespace blurby {
namespace {

constexpr std::size_t kMaxPatternLength = 64;
constexpr std::size_t kNameBufferChars = 79;

// The first search step's "nothing here" answers, which are not failures.
bool IsNoMatch(int dosCode) {
  return dosCode == platform::dos::kFileNotFound || dosCode == platform::dos::kNoMoreFiles;
}

bool PatternUsable(std::string_view pattern) {
  return !pattern.empty() && pattern.size() <= kMaxPatternLength;
}

}  // namespace

std::vector<FileNameItem> MakeNameList(std::string_view pattern, int count) {
  std::vector<FileNameItem> list(static_cast<std::size_t>(std::max(count, 0)) + 1);
  list[0].field = std::string(pattern);
  for (std::size_t i = 1; i < list.size(); ++i) list[i].field.assign(kNameFieldWidth, ' ');
  return list;
}

int CountFiles(std::string_view pattern) {
  SetLastFileError(0);
  if (!PatternUsable(pattern)) {
    SetLastFileError(file_error::kBadFileName);
    return 0;
  }
  platform::FileSearch search;
  int step = search.First(pattern, platform::kAllFiles);
  if (step != 0) {
    if (!IsNoMatch(step)) SetLastFileError(FileErrorFromDos(step));
    return 0;
  }
  int count = 0;
  while (step == 0) {
    // Stops at 32767, the largest signed 16-bit value, while the search itself still runs on to
    // its end.
    if (count < std::numeric_limits<std::int16_t>::max()) ++count;
    step = search.Next();
  }
  // Running out of files is the normal end. A device failure discards the count; another failure
  // keeps the matches counted so far, with its code in the register.
  if (step != platform::dos::kNoMoreFiles) {
    SetLastFileError(FileErrorFromDos(step));
    if (platform::IsDeviceFailure(step)) return 0;
  }
  return count;
}

void ReadFileNames(std::vector<FileNameItem>& list) {
  SetLastFileError(0);
  if (list.empty() || !PatternUsable(list[0].field)) {
    SetLastFileError(file_error::kBadFileName);
    return;
  }
  platform::FileSearch search;
  int step = search.First(list[0].field, platform::kAllFiles);
  if (step != 0 && !IsNoMatch(step)) SetLastFileError(FileErrorFromDos(step));
  for (std::size_t k = 1; step == 0 && k < list.size(); ++k) {
    FileNameItem& item = list[k];
    if (item.field.size() < kNameFieldWidth) break;
    const std::string& name = search.Found().name;
    // Overwrites just the first 12 characters, so a longer field keeps its tail.
    item.field.replace(0, kNameFieldWidth, NameField(name, kNameFieldWidth));
    item.realName = name;
    step = search.Next();
    if (step != 0 && step != platform::dos::kNoMoreFiles) SetLastFileError(FileErrorFromDos(step));
  }
}

bool FileFound(std::string_view name) {
  // A NUL ends the name, as in a C string; the cut to 79 characters comes after it.
  const std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  name = name.substr(0, std::min(name.size(), kNameBufferChars));
  if (name.empty()) return false;
  platform::FileSearch search;
  return search.First(name, platform::kAllFiles) == 0;
}

}  // namespace blurby
