#pragma once
// ZIPs built byte by byte for the cases no archiver here writes on purpose:
// bytes between members, leading bytes before Zip64 records, names from
// other hosts, Zip64 values near the top of the range. Each fixture made
// from them is held against Python's zipfile in the tests that use it.
#include <cstdint>
#include <string>
#include <vector>

namespace blurby::test {

void PutLe64(std::string& out, std::uint64_t value);

struct ZipMember {
  std::string name;
  std::string data;
  std::uint16_t flags = 0;
  std::uint8_t madeByVersion = 20;
  std::uint8_t host = 3;  // Unix
  std::uint16_t date = 0x2821;  // 01/01/2000
  std::uint16_t time = 0;
  std::string centralExtra;  // the central record's extra field
  // Sizes in a Zip64 block of the central record instead of the fixed part;
  // `claimedSize` (when not 0) is the size the directory gives.
  bool zip64 = false;
  std::uint64_t claimedSize = 0;
  std::string after;  // bytes between this member's data and the next header
};

struct ZipShape {
  // Bytes before the first member that none of the offsets counts (a
  // self-extractor's stub put in front of a finished archive).
  std::string prefix;
  bool zip64End = false;  // a Zip64 end record and its locator before the end record
  std::string comment;
};

std::string ZipBytes(const std::vector<ZipMember>& members, const ZipShape& shape = {});

// A Unicode path extra block for a member whose stored name is `stored`.
std::string UnicodePathBlock(const std::string& stored, const std::string& utf8, int version = 1,
                             bool goodCrc = true);

}  // namespace blurby::test
