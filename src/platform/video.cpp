/*
 * Keeps the one screen in a function-local static, built on first use.
 */
#include "platform/video.h"

namespace blurby::platform {

namespace {
VideoMemory& Storage() {
  static VideoMemory video;
  return video;
}
}  // namespace

VideoMemory& Video() { return Storage(); }

void ResetVideo() { Storage() = VideoMemory{}; }

}  // namespace blurby::platform
