/*
 * Turns console key presses into KeyCodes and presents the video memory before each wait or poll,
 * so screen writes made since the last one become visible then. WaitKey empties the type-ahead and
 * then goes through ReadKey.
 */
#include "services/keyboard.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/video.h"

namespace blurby {

namespace {
using platform::ActiveConsole;
using platform::KeyPress;

KeyCode ToKeyCode(KeyPress key) {
  return key.ch != 0 ? static_cast<KeyCode>(key.ch) : static_cast<KeyCode>(-key.scan);
}

// Output goes to the terminal only when the program is about to wait.
void ShowScreen() { ActiveConsole().Present(platform::Video()); }
}  // namespace

KeyCode WaitKey() {
  ActiveConsole().DiscardTypeAhead();
  return ReadKey();
}

KeyCode ReadKey() {
  ShowScreen();
  for (;;) {
    if (auto key = ActiveConsole().ReadKey(true)) return ToKeyCode(*key);
  }
}

std::string PollKey() {
  ShowScreen();
  auto key = ActiveConsole().ReadKey(false);
  if (!key) return {};
  if (key->ch != 0) return std::string(1, static_cast<char>(key->ch));
  return std::string{'\0', static_cast<char>(key->scan)};
}

KeyCode KeyCodeOf(const std::string& polled) {
  if (polled.empty()) return 0;
  if (polled[0] != '\0') return static_cast<KeyCode>(static_cast<unsigned char>(polled[0]));
  if (polled.size() < 2) return 0;
  // The byte goes through unsigned char so that codes above 127 keep their value: scan code 133
  // gives -133, where a signed char would give 123.
  return static_cast<KeyCode>(-static_cast<unsigned char>(polled[1]));
}

void Beep() { ActiveConsole().Bell(); }

void PauseTicks(int ticks) {
  if (ticks <= 0) return;
  ShowScreen();
  // The quotient is in seconds: 91 ticks give 5.
  platform::ActiveClock().Sleep(ticks / 18.2);
}

}  // namespace blurby
