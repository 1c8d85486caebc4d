#include "app/screen_program.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace blurby {

namespace {

std::optional<std::string> DirectoryOf(const std::string& path) {
  if (!path.starts_with('/')) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> OwnRealDirectory(const char* selfLink, const char* execPath) {
  if (selfLink != nullptr) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink(selfLink, self, sizeof self - 1);
    if (n > 0) {
      if (auto directory = DirectoryOf(std::string(self, static_cast<std::size_t>(n)))) return directory;
    }
  }
  if (execPath == nullptr || execPath[0] != '/') return std::nullopt;
  // The path as run may be a link (a bin directory pointing into a package's
  // own tree): its real place is where the screen program lies.
  char* real = realpath(execPath, nullptr);
  if (real == nullptr) return std::nullopt;
  const std::string resolved(real);
  std::free(real);
  return DirectoryOf(resolved);
}

std::vector<std::string> ScreenProgramPaths(const std::string& ownDirectory) {
  const std::string base = ownDirectory == "/" ? std::string() : ownDirectory;
  return {base + "/blurby-screen", base + "/../libexec/blurby/blurby-screen"};
}

}  // namespace blurby
