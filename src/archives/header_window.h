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

// One fixed field of a header, as the format's documentation gives it: its
// name, where it starts, how many bytes it takes and what it means. Each
// format's fields are one table beside its rules (archives/header_rules.cpp),
// read through the window's accessors below, never by bare offsets.
struct HeaderField {
  std::string_view name;
  int at;
  int width;
  std::string_view meaning;
};

// The bytes of one header read in place, where they lie (a run of the file
// read at once): the same bounded accessors as a window without copying the
// header out first. An offset outside [0, size) reads as the fill. The bytes
// stay the owner's; a view lasts as long as they do.
struct HeaderView {
  const std::uint8_t* data = nullptr;
  int size = 0;  // bytes of the header in `data`

  HeaderView() = default;
  HeaderView(const std::uint8_t* bytes, int count) : data(bytes), size(count) {}
  // The first kMaxHeaderWindow bytes of `bytes` (all of them when shorter).
  explicit HeaderView(std::string_view bytes)
      : data(reinterpret_cast<const std::uint8_t*>(bytes.data())),
        size(static_cast<int>(std::min(bytes.size(), static_cast<std::size_t>(kMaxHeaderWindow)))) {}

  std::uint8_t Byte(std::int64_t offset) const {
    if (offset < 0 || offset >= size) return kWindowFill;
    return data[offset];
  }
  std::uint16_t Word(std::int64_t offset) const {
    if (Inside(offset, 2)) return static_cast<std::uint16_t>(At(offset) | (At(offset + 1) << 8));
    return static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  std::uint32_t UnsignedLong(std::int64_t offset) const {
    if (Inside(offset, 4)) {
      return static_cast<std::uint32_t>(At(offset)) | (static_cast<std::uint32_t>(At(offset + 1)) << 8) |
             (static_cast<std::uint32_t>(At(offset + 2)) << 16) |
             (static_cast<std::uint32_t>(At(offset + 3)) << 24);
    }
    return static_cast<std::uint32_t>(Word(offset)) |
           (static_cast<std::uint32_t>(Word(offset + 2)) << 16);
  }
  std::uint64_t Quad(std::int64_t offset) const {
    return static_cast<std::uint64_t>(UnsignedLong(offset)) |
           (static_cast<std::uint64_t>(UnsignedLong(offset + 4)) << 32);
  }

  // A named field as a number of its own width: a field of another width
  // reads as 0 (the fill for Byte), so a rule cannot read a field as wider
  // than the table says. `base` is where the record holding the field starts
  // (0 for the header itself).
  std::uint8_t Byte(const HeaderField& field, std::int64_t base = 0) const {
    return field.width == 1 ? Byte(base + field.at) : kWindowFill;
  }
  std::uint16_t Word(const HeaderField& field, std::int64_t base = 0) const {
    return field.width == 2 ? Word(base + field.at) : std::uint16_t{0};
  }
  std::uint32_t UnsignedLong(const HeaderField& field, std::int64_t base = 0) const {
    return field.width == 4 ? UnsignedLong(base + field.at) : 0u;
  }
  std::uint64_t Quad(const HeaderField& field, std::int64_t base = 0) const {
    return field.width == 8 ? Quad(base + field.at) : std::uint64_t{0};
  }
  // Byte `index` of the field (0 its first); the fill past its width too,
  // so a rule cannot read beyond the field it names.
  std::uint8_t ByteOf(const HeaderField& field, int index = 0) const {
    if (index < 0 || index >= field.width) return kWindowFill;
    return Byte(field.at + index);
  }
  // True when the field holds exactly `expected` (as many bytes as it is wide).
  bool Holds(const HeaderField& field, std::string_view expected, std::int64_t base = 0) const {
    if (static_cast<int>(expected.size()) != field.width) return false;
    const std::int64_t at = base + field.at;
    if (Inside(at, field.width)) return std::memcmp(data + at, expected.data(), expected.size()) == 0;
    for (int i = 0; i < field.width; ++i) {
      if (Byte(at + i) != static_cast<std::uint8_t>(expected[static_cast<std::size_t>(i)])) return false;
    }
    return true;
  }
  // The bytes at [from, from + count) that lie in the header: fewer, or
  // none, where it ends.
  std::string_view Bytes(std::int64_t from, std::int64_t count) const {
    if (from < 0 || count <= 0 || from >= size) return {};
    const std::int64_t take = std::min<std::int64_t>(count, size - from);
    return std::string_view(reinterpret_cast<const char*>(data + from), static_cast<std::size_t>(take));
  }

 private:
  // A field wholly inside the header needs no check byte by byte.
  bool Inside(std::int64_t offset, int width) const { return offset >= 0 && offset <= size - width; }
  std::uint8_t At(std::int64_t offset) const { return data[offset]; }
};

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
    // The commonest case, a first read of a header: one copy of a known size.
    if (data.size() == kHeaderWindowSize && bytes.size() == kHeaderWindowSize) {
      std::memcpy(bytes.data(), data.data(), kHeaderWindowSize);
      size = kHeaderWindowSize;
      return;
    }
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

  // The bytes that came from the file, read through the same accessors.
  HeaderView View() const { return HeaderView(bytes.data(), size); }

  std::uint8_t Byte(std::int64_t offset) const { return View().Byte(offset); }
  std::uint16_t Word(std::int64_t offset) const { return View().Word(offset); }
  std::uint32_t UnsignedLong(std::int64_t offset) const { return View().UnsignedLong(offset); }
  std::uint64_t Quad(std::int64_t offset) const { return View().Quad(offset); }
  std::uint8_t Byte(const HeaderField& field, std::int64_t base = 0) const { return View().Byte(field, base); }
  std::uint16_t Word(const HeaderField& field, std::int64_t base = 0) const { return View().Word(field, base); }
  std::uint32_t UnsignedLong(const HeaderField& field, std::int64_t base = 0) const {
    return View().UnsignedLong(field, base);
  }
  std::uint64_t Quad(const HeaderField& field, std::int64_t base = 0) const { return View().Quad(field, base); }
  std::uint8_t ByteOf(const HeaderField& field, int index = 0) const { return View().ByteOf(field, index); }
  bool Holds(const HeaderField& field, std::string_view expected, std::int64_t base = 0) const {
    return View().Holds(field, expected, base);
  }
};

}  // namespace blurby
