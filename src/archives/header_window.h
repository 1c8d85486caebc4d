#pragma once
// The bytes read at one member header: the whole header as far as the file
// holds it, never more than kMaxHeaderWindow bytes (the largest header any of
// the formats can declare). Every field access is bounded: an offset the read
// did not reach reads as the space fill, so no rule can look outside the
// window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace blurby {

// What a first read at a header takes: enough for every fixed part and for
// the names that archives made on DOS hold.
inline constexpr int kHeaderWindowSize = 128;
// A ZIP local header of the largest name and extra field: 30 + 65,535 +
// 65,535 bytes. No header of the other formats is longer.
inline constexpr int kMaxHeaderWindow = 30 + 65535 + 65535;
inline constexpr std::uint8_t kWindowFill = ' ';

struct HeaderWindow {
  // At least kHeaderWindowSize bytes; those past `size` hold the fill.
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kHeaderWindowSize, kWindowFill);
  int size = 0;  // bytes that came from the file

  // The first kMaxHeaderWindow bytes of `data` (all of it when shorter).
  static HeaderWindow From(std::string_view data) {
    HeaderWindow window;
    window.Assign(data);
    return window;
  }

  void Assign(std::string_view data) {
    const std::size_t count = std::min(data.size(), static_cast<std::size_t>(kMaxHeaderWindow));
    bytes.resize(std::max(count, static_cast<std::size_t>(kHeaderWindowSize)));
    if (count > 0) std::memcpy(bytes.data(), data.data(), count);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(count), bytes.end(), kWindowFill);
    size = static_cast<int>(count);
  }

  // Keeps only the first `count` bytes (what a short read delivered).
  void CutTo(int count) {
    if (count < 0) count = 0;
    for (int i = count; i < size; ++i) bytes[static_cast<std::size_t>(i)] = kWindowFill;
    if (count < size) size = count;
  }

  std::uint8_t Byte(std::int64_t offset) const {
    if (offset < 0 || offset >= size) return kWindowFill;
    return bytes[static_cast<std::size_t>(offset)];
  }
  std::uint16_t Word(std::int64_t offset) const {
    return static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  std::uint32_t UnsignedLong(std::int64_t offset) const {
    return static_cast<std::uint32_t>(Word(offset)) |
           (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
  }
  std::uint64_t Quad(std::int64_t offset) const {
    return static_cast<std::uint64_t>(UnsignedLong(offset)) |
           (static_cast<std::uint64_t>(UnsignedLong(offset + 4)) << 32);
  }
};

}  // namespace blurby
