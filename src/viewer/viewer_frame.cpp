/*
 * Draws the viewer's border and keeps its scroll thumbs in step with the text. DrawViewerFrame
 * paints everything once with both thumbs at place 0, which matches a fresh ScrollThumbs;
 * UpdateScrollBars then changes single cells, relying on the places stored there to erase the old
 * thumb.
 */
#include "viewer/viewer_frame.h"

#include <algorithm>
#include <cstdint>

#include "services/text_screen.h"

namespace blurby {

namespace {
constexpr char kRuleTopLeft = '\xC9';   // ╔
constexpr char kRule = '\xCD';          // ═
constexpr char kRuleTopRight = '\xBB';  // ╗
constexpr char kRuleVertical = '\xBA';  // ║
constexpr char kRuleBottomLeft = '\xC8';   // ╚
constexpr char kRuleBottomRight = '\xBC';  // ╝
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';
constexpr char kArrowRight = '\x1A';
constexpr char kArrowLeft = '\x1B';
constexpr char kThumb = '\x04';       // ♦
constexpr char kBarTrack = '\xB1';    // ▒
constexpr std::string_view kSearchLabel = "[F3-Search]";
constexpr std::string_view kExitLabel = "[Esc-Exit]";

// Writes `text` over `border` from 1-based character `position`, never past its end.
void Overlay(std::string& border, std::size_t position, std::string_view text) {
  if (position < 1 || position > border.size()) return;
  // Both counts use the same remainder, so the border keeps its length: at position 8 of 10, three
  // characters replace three.
  border.replace(position - 1, std::min(text.size(), border.size() - position + 1),
                 text.substr(0, border.size() - position + 1));
}

void PutCell(int row, int col, char ch, int attr) { PutText(std::string_view(&ch, 1), row, col, attr); }
}  // namespace

// Exchanging twice need not restore the value: 95 is 15 on 5, and 117 is 5 on 7.
int InvertedAttr(int attr) {
  const ColourPair colours = SplitAttr(attr);
  return MakeAttr(colours.back, colours.fore);
}

std::string ViewerTopBorder(std::string_view fileName, int width) {
  const auto length = static_cast<std::size_t>(width + 2);
  std::string border(length, kRule);
  border.front() = kRuleTopLeft;
  border.back() = kRuleTopRight;
  const std::size_t n = fileName.size();
  if (n + 6 < length) {
    std::string title = "[ ";
    title += fileName;
    title += " ]";
    // Centres the title: width 45 gives length 47, and an 11-character name starts at (47 - 11 -
    // 4) / 2 = 16.
    Overlay(border, (length - n - 4) / 2, title);
  }
  if (n + 17 < length) {
    Overlay(border, 3, kSearchLabel);
    Overlay(border, length - 11, kExitLabel);
  }
  return border;
}

void DrawViewerFrame(const ViewerGeometry& w, std::string_view fileName) {
  PutText(ViewerTopBorder(fileName, w.width), w.row0, w.col0, w.attr);
  const int barCol = w.col0 + w.width + 1;
  for (int r = 1; r <= w.height; ++r) {
    PutCell(w.row0 + r, w.col0, kRuleVertical, w.attr);
    // A bar needs an arrow at each end and a cell between them, so windows of one or two rows get
    // a plain rule.
    if (w.height > 2) {
      char bar = kBarTrack;
      if (r == 1) bar = kArrowUp;
      else if (r == w.height) bar = kArrowDown;
      else if (r == 2) bar = kThumb;
      PutCell(w.row0 + r, barCol, bar, w.barAttr);
    } else {
      PutCell(w.row0 + r, barCol, kRuleVertical, w.attr);
    }
  }
  std::string bottom;
  bottom += kRuleBottomLeft;
  bottom += kArrowLeft;
  bottom += kThumb;
  // Corners, arrows and thumb take five cells: width 70 needs 67 of track to make 72.
  bottom.append(static_cast<std::size_t>(std::max(w.width - 3, 0)), kBarTrack);
  bottom += kArrowRight;
  bottom += kRuleBottomRight;
  const int bottomRow = w.row0 + w.height + 1;
  PutText(bottom, bottomRow, w.col0, w.attr);
  // Recolours the bar after the row is written, leaving the corners in the frame's colours.
  PaintRect(bottomRow, w.col0 + 1, bottomRow, w.col0 + w.width, w.barAttr);
}

void UpdateScrollBars(const ViewerGeometry& w, const ScrollPosition& p, ScrollThumbs& thumbs) {
  if (p.leftColumn != thumbs.lastLeft) {
    if (p.longestLine > p.leftColumn) {
      const auto place = static_cast<int>(static_cast<std::int64_t>(w.width - 2) * p.leftColumn /
                                          p.longestLine);
      const int row = w.row0 + w.height + 1;
      // The old cell is erased first, so the thumb survives when its place has not changed.
      PutCell(row, w.col0 + 2 + thumbs.horizontal, kBarTrack, w.barAttr);
      PutCell(row, w.col0 + 2 + place, kThumb, w.barAttr);
      thumbs.horizontal = place;
    }
    thumbs.lastLeft = p.leftColumn;
  }
  if (w.height > 2 && p.nextLine > w.height && p.indexedLines > 0) {
    // At the end of a 200-line file in 14 rows, (201 - 14) * 12 / 201 = 11, the last track cell.
    const auto place = static_cast<int>(static_cast<std::int32_t>(p.nextLine - w.height) *
                                        (w.height - 2) / p.indexedLines);
    if (place != thumbs.vertical && p.indexComplete) {
      const int col = w.col0 + w.width + 1;
      PutCell(w.row0 + 2 + thumbs.vertical, col, kBarTrack, w.barAttr);
      PutCell(w.row0 + 2 + place, col, kThumb, w.barAttr);
      thumbs.vertical = place;
    }
  }
}

}  // namespace blurby
