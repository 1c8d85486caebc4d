/*
 * Measures, shortens and draws names by character rather than by byte. A name is taken as UTF-8
 * only when all of it decodes; otherwise each byte counts as a character. CharacterStarts gives
 * the byte offsets at which ShortenName can cut without splitting a sequence, and NameField chains
 * shortening, drawing and padding.
 */
#include "services/name_field.h"

#include <optional>
#include <vector>

#include "platform/cp437.h"

namespace blurby {

namespace {

constexpr char kCut = '~';
constexpr char kNoGlyph = '?';

bool IsUtf8(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();)
    if (!platform::DecodeUtf8(name, pos)) return false;
  return true;
}

// Where each character of `name` starts, and the name's end last.
std::vector<std::size_t> CharacterStarts(std::string_view name) {
  std::vector<std::size_t> starts;
  if (IsUtf8(name)) {
    for (std::size_t pos = 0; pos < name.size(); platform::DecodeUtf8(name, pos))
      starts.push_back(pos);
  } else {
    for (std::size_t pos = 0; pos < name.size(); ++pos) starts.push_back(pos);
  }
  // The extra entry makes the character count size() - 1, so 0 for an empty name, and gives an
  // empty tail a valid offset.
  starts.push_back(name.size());
  return starts;
}

}  // namespace

std::size_t NameLength(std::string_view name) { return CharacterStarts(name).size() - 1; }

std::string ShortenName(std::string_view name, std::size_t width) {
  const std::vector<std::size_t> starts = CharacterStarts(name);
  const std::size_t length = starts.size() - 1;
  if (length <= width) return std::string(name);
  if (width == 0) return {};
  const std::size_t head = width / 2;
  // Width 1 gives head 0 and tail 0, hence just "~".
  const std::size_t tail = width - 1 - head;
  std::string shortened(name.substr(0, starts[head]));
  shortened += kCut;
  shortened += name.substr(starts[length - tail]);
  return shortened;
}

std::string NameOnScreen(std::string_view name) {
  if (!IsUtf8(name)) return std::string(name);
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
  // Shortening comes first because it needs the UTF-8 bytes; drawing then leaves one byte per
  // character, so resize only adds spaces.
  std::string field = NameOnScreen(ShortenName(name, width));
  field.resize(width, ' ');
  return field;
}

}  // namespace blurby
