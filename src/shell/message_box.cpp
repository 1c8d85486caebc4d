#include "shell/message_box.h"

#include <algorithm>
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

namespace {

// Words of `text` set on lines of at most `width` characters; a word longer
// than a line is broken.
std::vector<std::string> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      const std::size_t used = line.empty() ? 0 : line.size() + 1;
      if (used + word.size() <= width) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      line = std::string(word.substr(0, width));
      word.remove_prefix(line.size());
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The message's lines, the prompt kept whole at the end of the last one
// or, where it does not fit there, on a line of its own.
std::vector<std::string> WrapWithPrompt(std::string_view message) {
  std::vector<std::string> lines = WrapWords(message, kFailureLineWidth);
  if (!lines.empty() && lines.back().size() + kAnyKeyToContinue.size() <= kFailureLineWidth) {
    lines.back() += kAnyKeyToContinue;
  } else {
    lines.emplace_back(kAnyKeyToContinue.substr(1));  // "- Any Key To Continue"
  }
  return lines;
}

}  // namespace

std::vector<std::string> FailureLines(const BoxText& boxText) {
  // Names whole: the box has room for them.
  const std::string whole = boxText.Fit(std::string::npos);
  if (whole.size() + kAnyKeyToContinue.size() <= static_cast<std::size_t>(kMessageMaxText)) {
    return {whole + std::string(kAnyKeyToContinue)};
  }
  std::vector<std::string> lines = WrapWithPrompt(whole);
  if (lines.size() <= static_cast<std::size_t>(kFailureMostLines)) return lines;
  // The longest start of the text that fits with "..." and the prompt.
  std::size_t fits = 0;
  std::size_t tooLong = whole.size();
  while (tooLong - fits > 1) {
    const std::size_t middle = fits + (tooLong - fits) / 2;
    if (WrapWithPrompt(whole.substr(0, middle) + "...").size() <= static_cast<std::size_t>(kFailureMostLines)) {
      fits = middle;
    } else {
      tooLong = middle;
    }
  }
  std::string start = whole.substr(0, fits);
  while (!start.empty() && start.back() == ' ') start.pop_back();
  return WrapWithPrompt(start + "...");
}

void AcknowledgeFailure(const BoxText& boxText) {
  const std::vector<std::string> lines = FailureLines(boxText);
  if (lines.size() == 1) {
    AcknowledgeMessage(lines.front());
    return;
  }
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int count = static_cast<int>(lines.size());
  const int padded = static_cast<int>(widest) + 2;
  const int left = (80 - padded) / 2;
  const int right = left + padded + 1;
  // A blank row above and below the text while there is room for them.
  const bool roomy = count <= 8;
  const int height = count + (roomy ? 4 : 2);
  const int top = 8 + height - 1 <= 18 ? 8 : 7;
  const int bottom = top + height - 1;
  PopupWindow(0, kPopupOpen, top, left, bottom, right, kMessageAttr);
  int row = top + (roomy ? 2 : 1);
  for (const std::string& line : lines) PutText(line, row++, left + 2, kMessageAttr);
  WaitKey();
  PopupWindow(0, kPopupClose, top, left, bottom, right, kMessageAttr);
}

void ResetMessageBox() { Last() = LastBox{}; }

}  // namespace blurby
