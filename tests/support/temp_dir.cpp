/*
 * Gives a test its own directory by changing the current directory of the whole process. The
 * constructor notes the old directory, makes a unique one and enters it; the static helpers
 * resolve relative names against wherever the process then stands. The destructor leaves the
 * directory before removing the tree. TempDirTest resets the program state before the directory is
 * made and again before it goes.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/program_state.h"

namespace blurby::test {

TempDir::TempDir() {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec).string();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/blurby-test-XXXXXX";
  // mkdtemp writes the generated name over the X characters, so it needs a writable,
  // null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    // path_ stays empty here, which tells the destructor that there is no tree to remove.
    return;
  }
  path_ = buffer.data();
  if (chdir(path_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path_;
}

TempDir::~TempDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << previous_;
  }
  if (path_.empty()) return;
  // Read-only entries would not stop root, but give everyone write access back
  // so that removal works for any user.
  std::error_code ec;
  // A directory gets its permissions before increment descends into it, so one that the test made
  // unreadable can still be entered.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void TempDir::WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

void TempDir::SetMode(const std::string& name, mode_t mode) {
  if (chmod(name.c_str(), mode) != 0) ADD_FAILURE() << "cannot chmod " << name;
}

void TempDir::MakeDirectory(const std::string& name) {
  if (mkdir(name.c_str(), 0755) != 0) ADD_FAILURE() << "cannot make directory " << name;
}

bool TempDir::Exists(const std::string& name) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  return lstat(name.c_str(), &st) == 0;
}

std::string TempDir::ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void TempDirTest::SetUp() {
  ResetProgramState();
  dir_ = std::make_unique<TempDir>();
}

void TempDirTest::TearDown() {
  ResetProgramState();  // closes handles before the directory goes
  dir_.reset();
}

}  // namespace blurby::test
