/*
 * Splits a description's bytes into lines and turns them into text for a terminal, for JSON or for
 * a board list. TextBeforeCtrlZ cuts the bytes before anything else looks at them, so what follows
 * a Ctrl+Z affects neither the lines nor the choice of encoding. DescriptionIsUtf8 makes that
 * choice for the whole text, and DecodedLine and LineCharacters take it as a flag, so lines of one
 * description are not judged differently.
 */
#include "batch/description_text.h"

#include "platform/cp437.h"
#include "platform/text_encoding.h"

namespace blurby {

namespace {

constexpr char kCtrlZ = '\x1A';

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string_view TextBeforeCtrlZ(std::string_view bytes) {
  const std::size_t end = bytes.find(kCtrlZ);
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

std::vector<std::string> DescriptionLines(std::string_view bytes) {
  const std::string_view text = TextBeforeCtrlZ(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A closing LF adds no empty line, because `start` then equals the size: "A\r\nB\n" gives "A"
  // and "B". Blank lines between others are kept.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().find_first_not_of(" \t\r") == std::string::npos) lines.pop_back();
  return lines;
}

bool DescriptionIsUtf8(std::string_view bytes) {
  const std::string_view text = TextBeforeCtrlZ(bytes);
  const std::string_view sample = text.substr(0, platform::kEncodingSampleBytes);
  // The second argument tells whether the sample was cut short of the text.
  return platform::DecideTextEncoding(sample, sample.size() < text.size()) == platform::TextEncoding::kUtf8;
}

std::string DecodedLine(std::string_view line, bool utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < line.size();) {
    const auto byte = static_cast<unsigned char>(line[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    if (utf8) {
      // Decoding moves a copy, so a failed try leaves `pos` on the bad byte. That byte alone is
      // then read as code page 437 and decoding resumes at the next one.
      std::size_t at = pos;
      if (const std::optional<char32_t> cp = platform::DecodeUtf8(line, at)) {
        platform::AppendUtf8(out, *cp);
        pos = at;
        continue;
      }
    }
    platform::AppendUtf8(out, platform::Cp437ToUnicode(byte));
    ++pos;
  }
  return out;
}

std::size_t LineCharacters(std::string_view line, bool utf8) {
  return platform::CountChars(line, utf8 ? platform::TextEncoding::kUtf8 : platform::TextEncoding::kCp437);
}

std::string TextForTerminal(std::string_view bytes, bool utf8Locale) {
  const bool utf8 = DescriptionIsUtf8(bytes);
  std::string out;
  for (const std::string& line : DescriptionLines(bytes)) {
    std::string cleaned;
    for (std::size_t pos = 0; pos < line.size();) {
      const auto byte = static_cast<unsigned char>(line[pos]);
      // Tab has to be tested before IsControl, which would turn it into '?'.
      if (byte == '\t') {
        cleaned += '\t';
        ++pos;
      } else if (IsControl(byte)) {
        cleaned += '?';
        ++pos;
      } else if (byte < 0x80 || !utf8Locale) {
        // In an 8-bit locale 128 to 159 are the C1 controls.
        cleaned += byte >= 0x80 && byte <= 0x9F ? '?' : static_cast<char>(byte);
        ++pos;
      } else if (utf8) {
        std::size_t at = pos;
        const std::optional<char32_t> cp = platform::DecodeUtf8(line, at);
        // C1 controls and direction marks act on the terminal too.
        const bool shown = cp && !(*cp >= 0x80 && *cp <= 0x9F) && *cp != 0x061C && *cp != 0x200E &&
                           *cp != 0x200F && !(*cp >= 0x202A && *cp <= 0x202E) && !(*cp >= 0x2066 && *cp <= 0x2069);
        if (shown) {
          platform::AppendUtf8(cleaned, *cp);
        } else {
          cleaned += '?';
        }
        // A bad sequence costs one '?' and one byte, so the loop moves on and valid text after it
        // is still shown. A refused character is skipped whole: the two bytes C2 85 give one '?'.
        pos = cp ? at : pos + 1;
      } else {
        platform::AppendUtf8(cleaned, platform::Cp437ToUnicode(byte));
        ++pos;
      }
    }
    out += cleaned;
    out += '\n';
  }
  return out;
}

std::string BoardLine(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    // Each byte is replaced by exactly one, so the line keeps its length and BoardEntry can count
    // columns on the result.
    if (c == '\t') c = ' ';
    else if (IsControl(static_cast<unsigned char>(c))) c = '?';
  }
  return out;
}

}  // namespace blurby
