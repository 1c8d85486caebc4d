/*
 * Gives a test its own TMPDIR and reports what lies there and in the current directory. Two
 * snapshots, taken around a viewing, are compared whole. The private-directory queries read the
 * disk at the moment of the call, so they must run while the state in question lasts.
 */
#include "support/viewing_workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/private_dir.h"

namespace blurby::test {

void PrintTo(const DirectorySnapshot& snapshot, std::ostream* out) {
  *out << "{changed " << snapshot.changed;
  for (const auto& [name, bytes] : snapshot.files) *out << ", " << name << " (" << bytes.size() << " bytes)";
  *out << "}";
}

ViewingWorkspace::ViewingWorkspace() : privateBase_(scripts_ + "/tmp") {
  std::filesystem::create_directories(privateBase_);
  // Set only once the directory exists, hence the optional filled here.
  tmpdir_.emplace("TMPDIR", privateBase_);
}

DirectorySnapshot ViewingWorkspace::SnapshotHere() {
  DirectorySnapshot snapshot;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    std::string bytes;
    // Links come first because is_regular_file follows them.
    if (entry.is_symlink()) {
      bytes = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      bytes = TempDir::ReadFile(name);
    }
    snapshot.files.emplace_back(name, bytes);
  }
  // Iteration order is unspecified, but operator== compares position by position.
  std::sort(snapshot.files.begin(), snapshot.files.end());
  struct stat info {};
  stat(".", &info);
  // Also reveals a file made and removed again, which the list would miss.
  snapshot.changed = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
  return snapshot;
}

std::vector<std::string> ViewingWorkspace::PrivateDirsLeft() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(privateBase_)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string ViewingWorkspace::PrivateDir() const {
  const std::vector<std::string> dirs = PrivateDirsLeft();
  // Several directories give "" too, not just none.
  return dirs.size() == 1 ? privateBase_ + "/" + dirs.front() : std::string();
}

std::uint64_t ViewingWorkspace::PrivateCopySize() const {
  std::uint64_t size = 0;
  // Needs exactly one private directory: the iterator throws on an empty path.
  for (const auto& entry : std::filesystem::directory_iterator(PrivateDir())) {
    if (entry.path().filename() != platform::kPrivateDirMark) size += entry.file_size();
  }
  return size;
}

bool ViewingWorkspace::Running(const std::string& pidFile) {
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // A missing or unreadable id file leaves pid at 0; a zombie's line reads like "12 (sh) Z".
  return pid > 0 && std::getline(stat, line) && line.find(") Z") == std::string::npos;
}

}  // namespace blurby::test
