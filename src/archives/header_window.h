#pragma once
// The bytes read at one member header: at most 128, read into a buffer of
// spaces. Every field access is bounded: an offset the read did not reach
// reads as the space fill, so no rule can look outside the window.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace blurby {

inline constexpr int kHeaderWindowSize = 128;
inline constexpr std::uint8_t kWindowFill = ' ';

struct HeaderWindow {
  std::array<std::uint8_t, kHeaderWindowSize> bytes{};
  int size = 0;  // bytes that came from the file

  HeaderWindow() { bytes.fill(kWindowFill); }

  // The first 128 bytes of `data` (all of it when shorter).
  static HeaderWindow From(std::string_view data) {
    HeaderWindow window;
    std::size_t count = std::min(data.size(), window.bytes.size());
    std::memcpy(window.bytes.data(), data.data(), count);
    window.size = static_cast<int>(count);
    return window;
  }

  // Keeps only the first `count` bytes (what a short read delivered).
  void CutTo(int count) {
    if (count < 0) count = 0;
    for (int i = count; i < size; ++i) bytes[static_cast<std::size_t>(i)] = kWindowFill;
    if (count < size) size = count;
  }

  std::uint8_t Byte(int offset) const {
    if (offset < 0 || offset >= size || offset >= kHeaderWindowSize) return kWindowFill;
    return bytes[static_cast<std::size_t>(offset)];
  }
  std::uint16_t Word(int offset) const {
    return static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  std::int16_t SignedWord(int offset) const { return static_cast<std::int16_t>(Word(offset)); }
  std::uint32_t UnsignedLong(int offset) const {
    return static_cast<std::uint32_t>(Word(offset)) |
           (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
  }
  std::int32_t Long(int offset) const { return static_cast<std::int32_t>(UnsignedLong(offset)); }
};

}  // namespace blurby
