#pragma once
// Shared by the viewer tests: a file viewed in the headless harness, and the
// screen as the viewer last showed it before it closed.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"
#include "services/text_screen.h"
#include "support/harness.h"
#include "support/temp_dir.h"
#include "viewer/text_viewer.h"

namespace blurby::test {

// The large window of the program: frame corner at row 8, column 5, 70 x 14.
inline constexpr int kRow0 = 8;
inline constexpr int kCol0 = 5;
inline constexpr int kWidth = 70;
inline constexpr int kHeight = 14;

// "Line 00001" .. for lines from..to, each ended by CR LF.
inline std::string NumberedLines(int from, int to) {
  std::string text;
  char line[32];
  for (int n = from; n <= to; ++n) {
    std::snprintf(line, sizeof line, "Line %05d\r\n", n);
    text += line;
  }
  return text;
}
// The same text with every CR LF made a lone line feed, as files made on Linux.
inline std::string UnixText(std::string_view text) {
  std::string lineFeeds;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lineFeeds += text[i];
  return lineFeeds;
}
inline std::string LineText(int n) {
  char line[32];
  std::snprintf(line, sizeof line, "Line %05d", n);
  return line;
}

// A test-name-safe form of a case's description.
inline std::string CaseName(const char* what) {
  std::string name;
  for (const char* p = what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class ViewerTest : public ScreenTest {
 protected:
  ViewerTest() { harness.console().KeepFrames(true); }

  // Writes `content` as view.txt and views it in a window at the cursor
  // position (row0, col0); the keys scripted beforehand are pressed.
  void View(std::string_view content, int width = kWidth, int height = kHeight, int row0 = kRow0,
            int col0 = kCol0) {
    TempDir::WriteFile("view.txt", content);
    MoveCursor(row0, col0);
    ViewFile("view.txt", width, height, kViewerAttr);
  }

  // The screen at the viewer's last wait for a key (after every scripted key).
  const platform::VideoMemory& Shown() { return harness.console().Frames().back(); }
  // The last screen shown with `text` at (row, col), or nullptr.
  const platform::VideoMemory* ShownWhere(std::string_view text, int row, int col) {
    const auto& frames = harness.console().Frames();
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
      if (TextAt(*frame, row, col, static_cast<int>(text.size())) == text) return &*frame;
    return nullptr;
  }

  static std::string TextAt(const platform::VideoMemory& frame, int row, int col, int width) {
    std::string text;
    for (int c = col; c < col + width; ++c) {
      const platform::Cell* cell = frame.CellAt(row, c);
      text += static_cast<char>(cell ? cell->ch : ' ');
    }
    return text;
  }
  static int AttrAt(const platform::VideoMemory& frame, int row, int col) {
    const platform::Cell* cell = frame.CellAt(row, col);
    return cell ? cell->attr : -1;
  }

  // Text row r (1-based) of the large window as last shown, trailing spaces cut.
  std::string Row(int r, int width = kWidth, int row0 = kRow0, int col0 = kCol0) {
    return TrimRight(TextAt(Shown(), row0 + r, col0 + 1, width));
  }
  std::vector<std::string> Rows(int height = kHeight) {
    std::vector<std::string> rows;
    for (int r = 1; r <= height; ++r) rows.push_back(Row(r));
    return rows;
  }

  TempDir dir;
};

}  // namespace blurby::test
