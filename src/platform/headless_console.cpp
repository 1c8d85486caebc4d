#include "platform/headless_console.h"

#include <cstdio>
#include <cstdlib>

namespace blurby::platform {

void HeadlessConsole::Present(const VideoMemory& video) {
  ++presents_;
  if (keepFrames_) frames_.push_back(video);
}

std::optional<KeyPress> HeadlessConsole::ReadKey(bool block) {
  if (!typeAhead_.empty()) {
    KeyPress key = typeAhead_.front();
    typeAhead_.pop_front();
    return key;
  }
  while (!script_.empty()) {
    Step step = script_.front();
    script_.pop_front();
    if (!step.idle) return step.key;
    if (!block) return std::nullopt;
  }
  if (!block) return std::nullopt;
  // The script has run out while the program waits for a key. Answer with Esc
  // so that every screen unwinds; a program that keeps asking is stuck.
  if (++exhaustedReads_ > 10000) {
    std::fputs("headless console: the program keeps reading keys after the script ended\n", stderr);
    std::abort();
  }
  return KeyPress{27, 1};
}

namespace {
HeadlessConsole& DefaultConsole() {
  static HeadlessConsole console;
  return console;
}
Console*& Installed() {
  static Console* console = nullptr;
  return console;
}
}  // namespace

Console& ActiveConsole() { return Installed() ? *Installed() : DefaultConsole(); }
void SetActiveConsole(Console* console) { Installed() = console; }

}  // namespace blurby::platform
