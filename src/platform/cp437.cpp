/*
 * Converts text between one-byte code page 437 and UTF-8, a character at a time, through a
 * 256-entry glyph table and an inverse map built on first use. Towards UTF-8 each byte is looked
 * up and encoded; the other way each sequence is decoded, looked up and replaced by '?' if either
 * step fails. The decoder moves forward even on bad input, which is what ends the loop in
 * Utf8ToCp437.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace blurby::platform {

namespace {
constexpr std::array<char32_t, 256> kGlyphs = {
#include "platform/cp437_table.inc"
};

const std::unordered_map<char32_t, std::uint8_t>& ReverseTable() {
  static const auto table = [] {
    std::unordered_map<char32_t, std::uint8_t> map;
    // Counting down lets the lowest code win if a glyph occurs twice. Code 0 is left out.
    for (int i = 255; i >= 1; --i) map[kGlyphs[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(i);
    return map;
  }();
  return table;
}
}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return kGlyphs[ch]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<std::uint8_t>(cp);
  if (cp < 32 || cp == 127) return std::nullopt;
  auto it = ReverseTable().find(cp);
  if (it == ReverseTable().end()) return std::nullopt;
  return it->second;
}

// Does not check cp. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// `pos` must be below text.size(), as the lead byte is read unchecked.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return std::nullopt;
  }
  // The sum is the index of the last byte needed: a three-byte lead at 0 in a text of 2 bytes
  // gives 2 >= 2, cut short.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + static_cast<std::size_t>(i));
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest value each length may encode, by number of extra bytes. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char ch : bytes) AppendUtf8(out, Cp437ToUnicode(ch));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto cp = DecodeUtf8(utf8, pos);
    std::optional<std::uint8_t> ch;
    // Control characters pass through unchanged, so line breaks survive; UnicodeToCp437 would
    // refuse them.
    if (cp) ch = *cp < 32 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*cp)) : UnicodeToCp437(*cp);
    out += ch ? static_cast<char>(*ch) : '?';
  }
  return out;
}

}  // namespace blurby::platform
