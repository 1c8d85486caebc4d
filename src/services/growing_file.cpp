/*
 * Holds the one registered file and passes a reader's calls on to its writer's callbacks. A handle
 * other than the registered one is ignored, and registering a new file replaces the old one
 * without calling its done.
 */
#include "services/growing_file.h"

#include <utility>

namespace blurby {
namespace {

struct GrowingFile {
  int handle = -1;
  GrowFileTo grow;
  FileNoLongerGrows done;
};

GrowingFile& Watched() {
  static GrowingFile watched;
  return watched;
}

}  // namespace

void WatchGrowingFile(int handle, GrowFileTo grow, FileNoLongerGrows done) {
  Watched() = {handle, std::move(grow), std::move(done)};
}

void ForgetGrowingFile(int handle) {
  if (Watched().handle == handle) ResetGrowingFiles();
}

void AwaitFileBytes(int handle, std::uint64_t end) {
  const GrowingFile& watched = Watched();
  if (handle == watched.handle && watched.grow) watched.grow(end);
}

void StopGrowingFile(int handle) {
  GrowingFile& watched = Watched();
  if (handle != watched.handle) return;
  // Taken out before the reset, which would destroy it; done then runs with nothing registered.
  const FileNoLongerGrows done = std::move(watched.done);
  ResetGrowingFiles();  // whatever is there now is all there is
  if (done) done();
}

void ResetGrowingFiles() { Watched() = GrowingFile{}; }

}  // namespace blurby
