/*
 * Picks one conversion per encoding; only a Utf8 name's field is built from NameInUtf8's result,
 * so broken bytes are already '?' when NameField sees them.
 */
#include "archives/name_text.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace blurby {

namespace {

bool IsAscii(std::string_view name) {
  // Where char is signed, 0x80 is -128 and would pass for ASCII without the cast.
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string EntryNameField(std::string_view name, NameEncoding encoding, std::size_t width) {
  switch (encoding) {
    case NameEncoding::Cp437: return Cp437NameField(name, width);
    case NameEncoding::Utf8: return NameField(NameInUtf8(name, encoding), width);
    case NameEncoding::Utf8WhenValid: break;
  }
  return NameField(name, width);
}

std::string NameInUtf8(std::string_view name, NameEncoding encoding) {
  if (encoding == NameEncoding::Utf8WhenValid || IsAscii(name)) return std::string(name);
  std::string text;
  // Only a starting size: a box-drawing glyph such as 0xC4 (U+2500) takes three bytes.
  text.reserve(name.size() * 2);
  if (encoding == NameEncoding::Cp437) {
    for (const char c : name) {
      const auto byte = static_cast<std::uint8_t>(c);
      if (byte < 0x80) {
        text += c;
      } else {
        platform::AppendUtf8(text, platform::Cp437ToUnicode(byte));
      }
    }
    return text;
  }
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    // The loop ends only because the decoder moves `pos`, on failure too.
    const std::optional<char32_t> cp = platform::DecodeUtf8(name, pos);
    if (cp) {
      text.append(name, start, pos - start);
    } else {
      text += '?';
    }
  }
  return text;
}

}  // namespace blurby
