/*
 * Collects a directory's archives in two passes: all names are read and sorted first, then each is
 * looked at and kept, skipped with a reason or passed over. One bad entry never ends the scan;
 * only a directory that cannot be opened does.
 */
#include "batch/area_entries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "batch/archive_listing.h"

namespace blurby {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

AreaScan ScanArea(const std::string& directory) {
  AreaScan scan;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    scan.error = errno;
    return scan;
  }
  scan.opened = true;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  for (const std::string& name : names) {
    AreaEntry entry;
    entry.name = name;
    entry.path = prefix + name;
    const BatchFormat byName = FormatFromName(name);
    struct stat look {};
    if (lstat(entry.path.c_str(), &look) != 0) continue;  // gone meanwhile
    // For a link, stat overwrites look with the target's data, so the tests below judge the target
    // and a link to a directory is passed over like a directory.
    if (S_ISLNK(look.st_mode) && stat(entry.path.c_str(), &look) != 0) {
      if (byName == BatchFormat::None) continue;
      entry.format = byName;
      entry.dangling = true;
      scan.entries.push_back(std::move(entry));
      continue;
    }
    if (S_ISDIR(look.st_mode)) continue;
    if (!S_ISREG(look.st_mode)) {
      if (byName != BatchFormat::None) scan.skipped.push_back(name + ": skipped, " + KindOf(look.st_mode));
      continue;
    }
    // By now the entry is known to be a regular file, so DetectFormat, which may open it, does not
    // meet a fifo or device here.
    entry.format = byName != BatchFormat::None ? byName : DetectFormat(entry.path);
    if (entry.format == BatchFormat::None) continue;
    scan.entries.push_back(std::move(entry));
  }
  return scan;
}

}  // namespace blurby
