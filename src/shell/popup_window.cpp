#include "shell/popup_window.h"

#include <array>

#include "services/text_screen.h"

namespace blurby {

namespace {
constexpr int kSlots = 10;

struct PopupStack {
  int depth = 0;
  int refused = 0;  // opens beyond the tenth window; their closes do nothing
  std::array<CellBuffer, kSlots + 1> slots;  // slots 1-10; 0 unused
};

PopupStack& Stack() {
  static PopupStack stack;
  return stack;
}

void Open(int windowNo, int top, int left, int bottom, int right, int attr) {
  PopupStack& s = Stack();
  const int before = s.depth;
  ++s.depth;
  if (s.depth < windowNo)
    s.depth = windowNo;
  else if (windowNo == 0)
    windowNo = s.depth;
  // A window beyond the tenth draws nothing. Its level is not kept, and its
  // close is swallowed, so the windows below it still close correctly.
  if (s.depth < 1 || s.depth > kSlots || windowNo < 1 || windowNo > kSlots) {
    s.depth = before;
    ++s.refused;
    return;
  }
  CellBuffer& buffer = s.slots[static_cast<std::size_t>(windowNo)];
  buffer.assign(static_cast<std::size_t>(RectCells(top, left, bottom + 1, right + 1)) + 1, 0);
  SaveRect(top, left, bottom + 1, right + 1, buffer);
  FillRect(top, left, bottom, right, attr);
  if (attr != 0) DrawFrame(top, left, bottom, right, 1, attr);
  PaintShadow(top, left, bottom, right, 1, 7);
}

void Close(int windowNo, int top, int left, int bottom, int right) {
  PopupStack& s = Stack();
  if (s.refused > 0) {
    --s.refused;
    return;
  }
  if (s.depth < windowNo)
    s.depth = windowNo;
  else if (windowNo == 0)
    windowNo = s.depth;
  if (s.depth < 1 || s.depth > kSlots || windowNo < 1 || windowNo > kSlots) return;
  CellBuffer& buffer = s.slots[static_cast<std::size_t>(windowNo)];
  RestoreRect(top, left, bottom + 1, right + 1, buffer);
  buffer.clear();
  buffer.shrink_to_fit();
  --s.depth;
}
}  // namespace

void PopupWindow(int windowNo, int action, int top, int left, int bottom, int right, int attr) {
  if (action == kPopupOpen)
    Open(windowNo, top, left, bottom, right, attr);
  else
    Close(windowNo, top, left, bottom, right);
}

int PopupDepth() { return Stack().depth; }

void ResetPopupStack() { Stack() = PopupStack{}; }

}  // namespace blurby
