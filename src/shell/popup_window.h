#pragma once
// Framed, shadowed popup windows on a last-opened-first-closed stack of ten
// slots; each slot keeps the cells its window and shadow covered.
namespace blurby {

inline constexpr int kPopupOpen = 1;
inline constexpr int kPopupClose = 0;

// Action 1 opens (slot WindowNo, or the next level when 0), any other value
// closes (slot WindowNo, or the topmost when 0). Coordinates are the window's
// outer edge; the shadow takes one more row and column.
void PopupWindow(int windowNo, int action, int top, int left, int bottom, int right, int attr);

// Number of open windows.
int PopupDepth();
void ResetPopupStack();

}  // namespace blurby
