#include "services/crc16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace blurby {
namespace {

// The CRC bit by bit, as the polynomial defines it.
std::uint16_t BitByBit(const std::string& data) {
  std::uint16_t crc = 0;
  for (const char c : data) {
    crc = static_cast<std::uint16_t>(crc ^ static_cast<std::uint8_t>(c));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc;
}

TEST(Crc16, KnownValueAndEveryLength) {
  EXPECT_EQ(Crc16("123456789"), 0xBB3D);
  std::string data;
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Crc16(data), BitByBit(data));
    // Continued over two parts, split anywhere.
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
      ASSERT_EQ(Crc16(std::string_view(data).substr(cut), Crc16(std::string_view(data).substr(0, cut))),
                BitByBit(data));
    }
    data.push_back(static_cast<char>((i * 73 + 29) & 0xFF));
  }
}

}  // namespace
}  // namespace blurby
