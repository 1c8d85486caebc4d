#include "platform/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

namespace blurby::platform {

namespace {

// Length of the valid UTF-8 sequence at text[pos], or 0 when there is none.
// `cut` receives true when the bytes end in the middle of a sequence that was
// valid so far.
std::size_t SequenceLength(std::string_view text, std::size_t pos, bool* cut = nullptr) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t need = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) need = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) need = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) need = 4;
  else return 0;
  for (std::size_t i = 1; i < need; ++i) {
    if (pos + i >= text.size()) {
      if (cut) *cut = true;
      return 0;
    }
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    if (i == 1) {
      // Overlong forms, surrogates and code points past U+10FFFF.
      if (lead == 0xE0 && next < 0xA0) return 0;
      if (lead == 0xED && next > 0x9F) return 0;
      if (lead == 0xF0 && next < 0x90) return 0;
      if (lead == 0xF4 && next > 0x8F) return 0;
    }
  }
  return need;
}

// The end of the run of ASCII bytes that starts at text[pos], eight bytes
// a step: most of a text's first 64 KiB is ASCII, each byte a character.
std::size_t AsciiRunEnd(std::string_view text, std::size_t pos) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  while (pos + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
    pos += 8;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

struct Range {
  char32_t first, last;
};

// Characters that take no cell of their own.
constexpr std::array<Range, 12> kZeroWidth = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
}};
// Characters that take two cells.
constexpr std::array<Range, 14> kDoubleWidth = {{
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
    {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
}};

bool InRanges(char32_t cp, const auto& ranges) {
  for (const Range& range : ranges)
    if (cp >= range.first && cp <= range.last) return true;
  return false;
}

}  // namespace

TextEncoding DecideTextEncoding(std::string_view sample, bool cutShort) {
  bool multiByte = false;
  for (std::size_t pos = 0;;) {
    pos = AsciiRunEnd(sample, pos);
    if (pos >= sample.size()) break;
    bool cut = false;
    const std::size_t length = SequenceLength(sample, pos, &cut);
    if (length == 0) {
      if (cut && cutShort) break;  // the rest of it lies past the sample
      return TextEncoding::kCp437;
    }
    multiByte = multiByte || length > 1;
    pos += length;
  }
  return multiByte ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

std::size_t CharBytes(std::string_view text, std::size_t pos, TextEncoding encoding) {
  if (pos >= text.size()) return 0;
  if (encoding == TextEncoding::kCp437) return 1;
  const std::size_t length = SequenceLength(text, pos);
  return length == 0 ? 1 : length;
}

std::size_t CountChars(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) return text.size();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += CharBytes(text, pos, encoding)) ++count;
  return count;
}

std::size_t CharOffset(std::string_view text, std::size_t index, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) return index < text.size() ? index : text.size();
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) pos += CharBytes(text, pos, encoding);
  return pos;
}

int UnicodeCells(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  if (cp == 0xAD || InRanges(cp, kZeroWidth)) return 0;
  if (InRanges(cp, kDoubleWidth)) return 2;
  return 1;
}

CellChar CellForChar(std::string_view text, std::size_t pos, TextEncoding encoding) {
  CellChar cell;
  if (pos >= text.size()) return cell;
  const auto byte = static_cast<std::uint8_t>(text[pos]);
  const std::size_t length = CharBytes(text, pos, encoding);
  if (length <= 1) {
    cell.cp437 = byte;  // ASCII, or a byte outside any sequence: its own glyph
    return cell;
  }
  std::size_t at = pos;
  const std::optional<char32_t> cp = DecodeUtf8(text, at);
  if (!cp || UnicodeCells(*cp) != 1) {
    cell.cp437 = '?';
    return cell;
  }
  if (const std::optional<std::uint8_t> glyph = UnicodeToCp437(*cp); glyph) {
    cell.cp437 = *glyph;
    return cell;
  }
  cell.cp437 = '?';
  cell.unicode = *cp;
  return cell;
}

}  // namespace blurby::platform
