#pragma once
// A fixture for viewing members: the archive workspace with TMPDIR on a
// directory of the test's own, so that the private directories a viewing
// makes can be watched, and a snapshot of the current directory (every name,
// hidden ones included, each file's bytes, the directory's own change time)
// to show that viewing never touched it.
#include <cstdint>
#include <string>
#include <vector>

#include "support/archive_workspace.h"

namespace blurby::test {

struct DirectorySnapshot {
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes (links: "-> target")
  long long changed = 0;                                   // the directory's mtime, in ns
  bool operator==(const DirectorySnapshot&) const = default;
};
void PrintTo(const DirectorySnapshot& snapshot, std::ostream* out);

class ViewingWorkspace : public ArchiveWorkspace {
 protected:
  ViewingWorkspace();

  static DirectorySnapshot SnapshotHere();
  // The names under TMPDIR: the private directories still there.
  std::vector<std::string> PrivateDirsLeft() const;
  // The files inside the one private directory now there ("" when none).
  std::string PrivateDir() const;
  // The bytes held in the private directory now.
  std::uint64_t PrivateCopySize() const;
  // Whether the process whose id `pidFile` holds still runs (a zombie does not).
  static bool Running(const std::string& pidFile);

  std::string privateBase_;
  std::optional<ScopedEnv> tmpdir_;
};

}  // namespace blurby::test
