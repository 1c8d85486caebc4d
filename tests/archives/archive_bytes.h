#pragma once
// Byte-built archives for the formats that have no writer here, and for
// headers no writer produces on purpose. Each builder gives the bytes of a
// whole archive; the layouts follow the formats' own definitions, and every
// fixture made from them was listed once with an independent lister while
// these tests were written (see the comment at each builder).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace blurby::test {

void PutLe16(std::string& out, std::uint32_t value);
void PutLe32(std::string& out, std::uint32_t value);
// CRC-16 as the ARC, LZH and ZOO formats use it (polynomial 0xA001).
std::uint16_t Crc16(std::string_view data);
std::uint16_t DosDate(int year, int month, int day);
std::uint16_t DosTime(int hour, int minute, int second);

struct PlainMember {
  std::string name;
  std::string data;
  std::uint16_t date = 0;  // DOS date word
  std::uint16_t time = 0;
  std::uint32_t unixTime = 0;  // for the headers that carry one
  bool deleted = false;        // ZOO only
  // LZH: the OS id of levels 1 to 3 ('U' Unix, 'M' MS-DOS), and for levels
  // 2 and 3 a directory extension (its parts joined by 0xFF) when not empty;
  // `method` in place of "-lh0-" (the data are stored whatever it says).
  char os = 'U';
  std::string directory = std::string();
  std::string method = "-lh0-";
  bool headerCrc = true;  // levels 2 and 3: with the common extension's CRC
};

// ARC, stored (method 2), ended by 26, 0. Checked with nomarch -l.
std::string ArcArchive(const std::vector<PlainMember>& members);
// One ARC member with method 1: the old 25-byte header without original size.
// Checked with nomarch -l and -t, followed by an ArcArchive.
std::string ArcMethod1Member(const PlainMember& member);

// LZH with stored members ("-lh0-") at header level 0, 1 or 2, ended by a 0
// byte. Checked with lhasa -v. Level 3 (4-byte lengths, the word size 4 in
// bytes 0-1), the OS ids, directories and other methods: checked with
// bsdtar -tv, which tests the sums and header CRCs.
std::string LzhArchive(const std::vector<PlainMember>& members, int level);

// ARJ with stored members written by `host` (0 MS-DOS, 2 Unix: the time a
// Unix time), a main header first and the end header last. Checked with
// arj l and 7zz l.
std::string ArjArchive(const std::vector<PlainMember>& members, int host);

// Sets the check byte of the level 0 or 1 LZH header at `at` of `bytes` to
// the sum its header size covers (after a test changed one of its fields).
void SetLzhChecksum(std::string& bytes, std::size_t at = 0);

// ZOO with stored members, deleted ones included, ended by an empty entry
// whose next-entry offset is 0. Checked with lsar -l and -t (lsar lists a
// deleted entry too).
std::string ZooArchive(const std::vector<PlainMember>& members);

// An ARJ of only its main header (as the arj program writes it, first header
// size 34, host UNIX) and the end header 96, 234, 0, 0. Checked with 7zz l
// (0 files, no error) and arj l (reads the main header; like any listing that
// matches nothing it reports "0 file(s)" and one error).
std::string ArjMainHeaderOnly();

// ZIP with stored members, local headers, central directory and end record.
// Checked with 7zz l. "Made by" MS-DOS 2.0, as PKZIP wrote it (names in code
// page 437), unless `madeBy` says otherwise.
inline constexpr std::uint16_t kZipMadeByDos = 20;
inline constexpr std::uint16_t kZipMadeByUnix = 0x0314;  // names as Linux archivers write them
std::string ZipArchive(const std::vector<PlainMember>& members, std::uint16_t madeBy = kZipMadeByDos);

}  // namespace blurby::test
