/*
 * Fills the description lines from a string or a file. Both routes feed a LineCollector, which
 * keeps its position between calls, so a file can arrive in pieces that break anywhere.
 * ReadDescriptionChecked counts the file's lines first, because the collector stops at its limit
 * and cannot tell how many follow.
 */
#include "diz/read_description.h"

#include <algorithm>
#include <string>

#include "services/binary_file.h"
#include "services/count_lines.h"

namespace blurby {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = '\x1A';
constexpr std::size_t kWidth = kFieldWidth;
constexpr std::size_t kPiece = 4096;

// Takes the text in pieces and fills lines 1 to `wanted`.
class LineCollector {
 public:
  explicit LineCollector(int wanted) : wanted_(std::clamp(wanted, 0, kMaxLines)) {}

  // With `wanted_` at 0 this holds from the start, since `line_` begins at 1.
  bool Full() const { return ended_ || line_ > wanted_; }

  void Take(std::string_view piece) {
    for (char ch : piece) {
      if (Full()) return;
      if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (ch == kLineFeed) continue;
      }
      if (ch == kEndOfText) {
        ended_ = true;
      } else if (ch == kCarriageReturn || ch == kLineFeed) {
        ++line_;
        skipLineFeed_ = ch == kCarriageReturn;
      } else {
        std::string& line = LineAt(lines_, line_);
        if (line.size() < kWidth) {
          line += ch;
        } else {
          // The 46th character sets this; the rest of the line is still read, to find its end.
          cut_ = true;
        }
      }
    }
  }

  DescriptionLines Lines() const { return lines_; }
  bool Cut() const { return cut_; }

 private:
  int wanted_;
  int line_ = 1;
  bool skipLineFeed_ = false;
  bool ended_ = false;
  bool cut_ = false;
  DescriptionLines lines_{};
};

}  // namespace

DescriptionLines DescriptionFromText(std::string_view text, int count) {
  LineCollector collector(count);
  collector.Take(text);
  return collector.Lines();
}

DescriptionLines ReadDescription(std::string_view name) { return ReadDescriptionChecked(name).lines; }

DescriptionRead ReadDescriptionChecked(std::string_view name) {
  std::string countBuffer(1024, ' ');
  const auto count = CountLines(name, countBuffer);
  LineCollector collector(static_cast<int>(std::min<decltype(count)>(count, kMaxLines)));
  // Uses the count before clamping: nine lines give true although the collector takes eight.
  const bool tooManyLines = count > kMaxLines;
  if (collector.Full()) return {collector.Lines(), tooManyLines};
  int handle = 0;
  if (OpenFile(name, 0, 0, handle) != 0) return {collector.Lines(), tooManyLines};
  std::string piece(kPiece, '\0');
  for (;;) {
    const ReadOutcome read = ReadBytes(handle, piece);
    if (read.bytesRead <= 0) break;
    // Bytes that arrive together with an error are still taken; the loop stops afterwards.
    collector.Take(std::string_view(piece).substr(0, static_cast<std::size_t>(read.bytesRead)));
    if (collector.Full() || read.errorCode != 0) break;
  }
  CloseHandle(handle);
  return {collector.Lines(), tooManyLines || collector.Cut()};
}

}  // namespace blurby
