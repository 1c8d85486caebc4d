#pragma once
// The archives of a file area's directory, in name order: its regular files
// and links to regular files whose name's ending is a known format or whose
// first bytes are a known archive's signature (the ending wins where both
// are known). Links to nothing named like an archive are kept, to be
// reported; fifos, devices and sockets named like one are skipped with a
// reason, and never opened.
#include <string>
#include <vector>

#include "batch/archive_format.h"

namespace blurby {

struct AreaEntry {
  std::string name;  // the name in its directory
  std::string path;  // the directory's path and the name
  BatchFormat format = BatchFormat::None;
  bool dangling = false;  // a link to nothing
};

struct AreaScan {
  bool opened = false;
  int error = 0;                      // !opened: the system's code
  std::vector<AreaEntry> entries;     // in name order (bytes)
  std::vector<std::string> skipped;   // "NAME: a fifo" and the like, in name order
};

AreaScan ScanArea(const std::string& directory);

}  // namespace blurby
