// Every test process keeps the program's run records in a state directory of
// its own under TMPDIR, made before the first test and removed after the
// last: no test ever writes into the user's ~/.local/state.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace blurby::test {
namespace {

class ScratchStateHome {
 public:
  ScratchStateHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/blurby-state-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      // No scratch room: then no record at all rather than the real one.
      unsetenv("XDG_STATE_HOME");
      setenv("HOME", "/nonexistent", 1);
      return;
    }
    path_ = pattern;
    setenv("XDG_STATE_HOME", path_.c_str(), 1);
    setenv("HOME", path_.c_str(), 1);
    owner_ = getpid();
  }
  ~ScratchStateHome() {
    // A forked child of a test ends without touching its parent's directory.
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
  pid_t owner_ = 0;
};

const ScratchStateHome kScratchStateHome;

}  // namespace
}  // namespace blurby::test
