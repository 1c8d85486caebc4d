/*
 * Shows a message through the popup window stack and remembers its columns, because the closing
 * call brings no text to compute them from.
 */
#include "shell/message_box.h"

#include <string>

#include "services/keyboard.h"
#include "services/text_screen.h"
#include "shell/popup_window.h"

namespace blurby {

namespace {
constexpr int kTop = 8;
constexpr int kBottom = 12;

struct LastBox {
  int left = 0;
  int right = 0;
};

LastBox& Last() {
  static LastBox box;
  return box;
}
}  // namespace

void MessageBox(int action, const BoxText& boxText, int seconds, int attr) {
  LastBox& box = Last();
  if (action != 1) {
    PopupWindow(0, kPopupClose, kTop, box.left, kBottom, box.right, attr);
    return;
  }
  // Longer texts would push the box and its shadow off the screen.
  const std::string text = boxText.Fit(kMessageMaxText);
  // One space of padding at each side, then the frame. Ten characters give padded 12, left 34 and
  // right 47, with the text in columns 36-45. The longest text, 75, gives columns 1-79 and leaves
  // column 80 for the shadow.
  const int padded = static_cast<int>(text.size()) + 2;
  box.left = (80 - padded) / 2;
  box.right = box.left + padded + 1;
  PopupWindow(0, kPopupOpen, kTop, box.left, kBottom, box.right, attr);
  PutText(text, 10, box.left + 2, attr);
  if (seconds != 0) {
    PauseTicks(seconds * 18);
    PopupWindow(0, kPopupClose, kTop, box.left, kBottom, box.right, attr);
  }
}

void AcknowledgeMessage(const BoxText& text) {
  OpenMessage(text);
  WaitKey();
  CloseMessage();
}

void ResetMessageBox() { Last() = LastBox{}; }

}  // namespace blurby
