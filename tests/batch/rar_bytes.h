#pragma once
// RAR archives of stored members, byte by byte, for the tests: no program
// that writes RAR is packaged for Debian's main archive. The layouts follow
// the format's own documents, RAR 4 (the 2.9 technical note: marker block,
// archive header, file headers with method 0x30 "storing", end block) and
// RAR 5 (signature, main archive header, file headers with compression
// method 0, end of archive header); the tests check every archive made here
// with lsar and unar as a second reader.
#include <cstdint>
#include <string>
#include <vector>

namespace blurby::test {

struct RarMember {
  std::string name;  // '/' between folders; RAR 4 stores '\', RAR 5 '/'
  std::string data;
  std::uint32_t unixTime = 0;    // RAR 5
  std::uint16_t dosDate = 0;     // RAR 4
  std::uint16_t dosTime = 0;
  bool encryptedFlag = false;    // RAR 4 only: the header's "encrypted" flag, data left as it is
};

std::string Rar4Archive(const std::vector<RarMember>& members);
std::string Rar5Archive(const std::vector<RarMember>& members);

}  // namespace blurby::test
