#include "services/name_field.h"

#include <optional>

#include "platform/cp437.h"

namespace blurby {

namespace {

constexpr char kCut = '~';
constexpr char kNoGlyph = '?';

// Nearly every name is plain ASCII: it is valid UTF-8 with one character per
// byte, which spares the decoding.
bool IsAscii(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsUtf8(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();)
    if (!platform::DecodeUtf8(name, pos)) return false;
  return true;
}

// How a name splits into characters: one a byte, or one a UTF-8 sequence.
bool CountsBytes(std::string_view name) { return IsAscii(name) || !IsUtf8(name); }

// Where character `index` of `name` starts (the name's end past its last).
std::size_t CharacterStart(std::string_view name, std::size_t index, bool bytes) {
  if (bytes) return std::min(index, name.size());
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < name.size(); ++i) platform::DecodeUtf8(name, pos);
  return pos;
}

std::size_t CharacterCount(std::string_view name, bool bytes) {
  if (bytes) return name.size();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < name.size(); platform::DecodeUtf8(name, pos)) ++count;
  return count;
}

}  // namespace

std::size_t NameLength(std::string_view name) { return CharacterCount(name, CountsBytes(name)); }

namespace {

std::string Shorten(std::string_view name, std::size_t width, bool bytes) {
  const std::size_t length = CharacterCount(name, bytes);
  if (length <= width) return std::string(name);
  if (width == 0) return {};
  const std::size_t head = width / 2;
  const std::size_t tail = width - 1 - head;
  std::string shortened(name.substr(0, CharacterStart(name, head, bytes)));
  shortened += kCut;
  shortened += name.substr(CharacterStart(name, length - tail, bytes));
  return shortened;
}

}  // namespace

std::string ShortenName(std::string_view name, std::size_t width) {
  // No name of `width` bytes or fewer has more than `width` characters.
  if (name.size() <= width) return std::string(name);
  return Shorten(name, width, CountsBytes(name));
}

std::string ShortenCp437Name(std::string_view name, std::size_t width) {
  if (name.size() <= width) return std::string(name);
  return Shorten(name, width, true);
}

std::string NameOnScreen(std::string_view name) {
  if (IsAscii(name) || !IsUtf8(name)) return std::string(name);
  std::string drawn;
  drawn.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t cp = *platform::DecodeUtf8(name, pos);
    if (cp < 0x80) {
      drawn += static_cast<char>(cp);
    } else {
      const std::optional<std::uint8_t> glyph = platform::UnicodeToCp437(cp);
      drawn += glyph ? static_cast<char>(*glyph) : kNoGlyph;
    }
  }
  return drawn;
}

std::string NameField(std::string_view name, std::size_t width) {
  std::string field = NameOnScreen(ShortenName(name, width));
  field.resize(width, ' ');
  return field;
}

std::string Cp437NameField(std::string_view name, std::size_t width) {
  std::string field = ShortenCp437Name(name, width);
  field.resize(width, ' ');
  return field;
}

}  // namespace blurby
