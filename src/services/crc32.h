#pragma once
// The CRC-32 that ZIP and ARJ keep for each member's data (the IEEE
// polynomial, reflected, as zlib computes it).
#include <cstdint>
#include <string_view>

namespace blurby {

// Continues `crc` (0 for a start) over `data`: Crc32(b, Crc32(a)) is the CRC
// of a followed by b.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace blurby
