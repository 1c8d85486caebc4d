/*
 * Turns strings, bytes and times into pieces of JSON text. JsonString and JsonTime return finished
 * values, with their quotes, that go into the output as they are, while HexBytes and NameAsUtf8
 * return bare text that still needs quoting. NameAsUtf8 comes before JsonString for a name, since
 * JsonString alone would replace its bad bytes instead of reading them as code page 437.
 */
#include "batch/json_text.h"

#include <cstdio>

#include "batch/description_text.h"
#include "platform/cp437.h"

namespace blurby {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x80) {
      std::size_t at = pos;
      const std::optional<char32_t> cp = platform::DecodeUtf8(text, at);
      if (cp) {
        if (*cp >= 0x80 && *cp <= 0x9F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*cp));
          out += escaped;
        } else {
          out.append(text, pos, at - pos);
        }
        pos = at;
      } else {
        // One U+FFFD for each bad byte, since only one byte is passed over before decoding is
        // tried again.
        out += "\xEF\xBF\xBD";
        ++pos;
      }
      continue;
    }
    ++pos;
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
  out += '"';
  return out;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // High half first: the byte 0xA5 gives "a5".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

std::string JsonTime(const StoredTime& time) {
  if (!time.valid) return "null";
  char text[32];
  if (time.hasTime) {
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02d\"", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
  } else {
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02d\"", time.year, time.month, time.day);
  }
  return text;
}

std::string NameAsUtf8(std::string_view name, bool* lossy) {
  bool valid = true;
  for (std::size_t pos = 0; pos < name.size() && valid;) valid = platform::DecodeUtf8(name, pos).has_value();
  if (lossy) *lossy = !valid;
  // One bad byte anywhere makes the whole name code page 437, its valid sequences included, so a
  // name never mixes two readings.
  return valid ? std::string(name) : DecodedLine(name, false);
}

}  // namespace blurby
