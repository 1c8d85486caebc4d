#include "services/crc16.h"

#include <array>
#include <cstddef>

namespace blurby {

namespace {

// kTables[k][b]: what byte b does to the CRC when k more bytes follow it, so
// that eight bytes take eight independent look-ups rather than a chain.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ 0xA001u : c >> 1;
    tables[0][n] = static_cast<std::uint16_t>(c);
  }
  for (std::size_t k = 1; k < tables.size(); ++k) {
    for (std::size_t n = 0; n < 256; ++n) {
      const std::uint16_t before = tables[k - 1][n];
      tables[k][n] = static_cast<std::uint16_t>((before >> 8) ^ tables[0][before & 0xFFu]);
    }
  }
  return tables;
}

constexpr Tables kTables = MakeTables();

}  // namespace

std::uint16_t Crc16(std::string_view data, std::uint16_t crc) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
  std::size_t at = 0;
  for (; at + 8 <= data.size(); at += 8) {
    crc = static_cast<std::uint16_t>(
        kTables[7][byte(at) ^ (crc & 0xFFu)] ^ kTables[6][byte(at + 1) ^ (crc >> 8)] ^
        kTables[5][byte(at + 2)] ^ kTables[4][byte(at + 3)] ^ kTables[3][byte(at + 4)] ^
        kTables[2][byte(at + 5)] ^ kTables[1][byte(at + 6)] ^ kTables[0][byte(at + 7)]);
  }
  for (; at < data.size(); ++at) {
    crc = static_cast<std::uint16_t>(kTables[0][(crc ^ byte(at)) & 0xFFu] ^ (crc >> 8));
  }
  return crc;
}

}  // namespace blurby
