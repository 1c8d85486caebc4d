#pragma once
// `blurby --list` of one archive as the tests read it, and the listing of an
// archive by a reader of the test's own.
#include <string>
#include <string_view>

#include "archives/archive_entries.h"
#include "archives/list_command.h"

namespace blurby::test {

struct ListRun {
  int status = -1;
  std::string out;
  std::string err;
};
// In the given character set, or in the locale's.
ListRun RunList(std::string_view archive, NameCharset charset);
ListRun RunList(std::string_view archive);

// Every named member, walked by a reader made for it.
ArchiveListing Listed(std::string_view archive);

}  // namespace blurby::test
