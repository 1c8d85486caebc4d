// Loaded into an archiver (LD_PRELOAD) by the tests that stop it midway: the
// first unlink() that succeeds in the process (an archiver deleting the old
// archive before it renames its new one into place) is followed by a pause.
// The process writes its id to $BLURBY_PAUSE_DIR/paused and waits until
// $BLURBY_PAUSE_DIR/go exists, so that a test can signal it right between
// its delete and its rename. Only one process pauses: the first to make the
// "paused" file.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

bool paused = false;

void PauseOnce() {
  if (paused) return;
  paused = true;
  const char* dir = getenv("BLURBY_PAUSE_DIR");
  if (dir == nullptr || *dir == '\0') return;
  char path[4096];
  snprintf(path, sizeof path, "%s/paused.tmp", dir);
  char done[4096];
  snprintf(done, sizeof done, "%s/paused", dir);
  // The claim: one process only.
  char claim[4096];
  snprintf(claim, sizeof claim, "%s/claim", dir);
  const int claimed = open(claim, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (claimed < 0) return;
  close(claimed);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  char text[32];
  const int length = snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
  if (write(fd, text, static_cast<size_t>(length)) != length) {
    close(fd);
    return;
  }
  close(fd);
  rename(path, done);  // seen whole or not at all
  char go[4096];
  snprintf(go, sizeof go, "%s/go", dir);
  const timespec step{0, 10 * 1000 * 1000};
  for (int i = 0; i < 6000 && access(go, F_OK) != 0; ++i) nanosleep(&step, nullptr);
}

}  // namespace

extern "C" int unlink(const char* name) {
  using Unlink = int (*)(const char*);
  static Unlink real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
  const int result = real(name);
  if (result == 0) PauseOnce();
  return result;
}
