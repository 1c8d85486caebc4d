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
        if (line.size() < kWidth) line += ch;
      }
    }
  }

  DescriptionLines Lines() const { return lines_; }

 private:
  int wanted_;
  int line_ = 1;
  bool skipLineFeed_ = false;
  bool ended_ = false;
  DescriptionLines lines_{};
};

// Whether saving the lines the editor keeps would lose any of the text:
// something other than blanks past column 45 or after line 8, before the
// text ends (at its end or at a ^Z). Blank lines and trailing blanks are not
// text that saving loses.
class LossWatcher {
 public:
  // A text this long that has lost nothing yet is not read further: it is
  // taken as shortened by saving.
  static constexpr std::size_t kMostBytesLookedAt = std::size_t{1} << 20;

  bool Decided() const { return lost_ || ended_; }
  bool Lost() const { return lost_ || (!ended_ && seen_ >= kMostBytesLookedAt); }
  void End() { ended_ = true; }

  void Take(std::string_view piece) {
    for (char ch : piece) {
      if (Decided() || seen_ >= kMostBytesLookedAt) return;
      ++seen_;
      if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (ch == kLineFeed) continue;
      }
      if (ch == kEndOfText) {
        ended_ = true;
      } else if (ch == kCarriageReturn || ch == kLineFeed) {
        ++line_;
        column_ = 0;
        skipLineFeed_ = ch == kCarriageReturn;
      } else {
        ++column_;
        const bool blank = ch == ' ' || ch == '\t';
        if (!blank && (line_ > kMaxLines || column_ > kWidth)) lost_ = true;
      }
    }
  }

 private:
  int line_ = 1;
  std::size_t column_ = 0;
  std::size_t seen_ = 0;
  bool skipLineFeed_ = false;
  bool ended_ = false;
  bool lost_ = false;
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
  if (count == 0) return {collector.Lines(), false};
  int handle = 0;
  if (OpenFile(name, 0, 0, handle) != 0) return {collector.Lines(), count > kMaxLines};
  LossWatcher loss;
  bool readFailed = false;  // then what follows is unknown: saving may shorten it
  std::string piece(kPiece, '\0');
  for (;;) {
    const ReadOutcome read = ReadBytes(handle, piece);
    if (read.bytesRead > 0) {
      const std::string_view taken = std::string_view(piece).substr(0, static_cast<std::size_t>(read.bytesRead));
      collector.Take(taken);
      loss.Take(taken);
    }
    if (read.errorCode == -1 || read.bytesRead <= 0) {  // the end of the file
      if (read.errorCode <= 0) loss.End();
      readFailed = read.errorCode > 0;
      break;
    }
    if (read.errorCode != 0) {
      readFailed = true;
      break;
    }
    if (collector.Full() && (loss.Decided() || loss.Lost())) break;
  }
  CloseHandle(handle);
  return {collector.Lines(), readFailed || loss.Lost()};
}

}  // namespace blurby
