#pragma once
// The CRC-16 that ARC, LZH and ZOO keep (polynomial 0xA001, reflected,
// starting from 0): over a member's data, and in LZH over a whole header.
#include <cstdint>
#include <string_view>

namespace blurby {

// Continues `crc` (0 for a start) over `data`: Crc16(b, Crc16(a)) is the CRC
// of a followed by b.
std::uint16_t Crc16(std::string_view data, std::uint16_t crc = 0);

}  // namespace blurby
