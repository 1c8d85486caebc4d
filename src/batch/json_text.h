#pragma once
// Strings and values of the JSON Lines the script modes write: every string
// valid UTF-8 (a byte that is not becomes U+FFFD), quoted and escaped, with
// every control character as \uXXXX.
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/archive_listing.h"

namespace blurby {

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// The bytes in lower-case hex.
std::string HexBytes(std::string_view bytes);
// "YYYY-MM-DDTHH:MM:SS" (or the date alone when no time is stored) as a
// JSON string; null for a date that cannot be.
std::string JsonTime(const StoredTime& time);
// A name that is not valid UTF-8 with its bytes of 128 and up read as code
// page 437 (control characters stay, to be escaped); whether it was not.
std::string NameAsUtf8(std::string_view name, bool* lossy = nullptr);

}  // namespace blurby
