#pragma once
// Archives read through libarchive: 7z, RAR (4 and 5), tar (plain or
// compressed as a whole with gzip, bzip2, xz or zstd), cpio, ISO 9660 and
// cabinet (and ZIP and LZH, which it reads too). It lists an archive's
// members and gives one member's bytes, up to a limit. Nothing here decodes
// a format of its own: libarchive does it all, with only these formats and
// compressions enabled (never one that it would run as an outside program).
//
// Each call opens the archive with a handle of its own and closes it before
// it returns, so calls in different threads run at once. No program-wide
// state; nothing is written anywhere.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

struct LibraryMember {
  std::size_t index = 0;   // its place among the archive's entries, from 0 (for ReadWithLibrary)
  std::string name;        // the stored path: UTF-8 where the format says what its names are, else its bytes
  std::uint64_t size = 0;  // the original size; 0 when the archive does not say
  bool sizeKnown = false;
  std::int64_t modified = 0;  // seconds since 1970 (UTC); 0 with hasTime false when none is stored
  bool hasTime = false;
  bool regular = true;    // a regular file (not a folder, a link, a device, ...)
  bool directory = false;
  bool encrypted = false;
};

enum class LibraryEnd {
  Complete,    // every member was read
  Damaged,     // the directory stops short: `members` holds those before the damage
  Unreadable,  // the file cannot be opened, or is no archive libarchive reads
};

struct LibraryListing {
  LibraryEnd end = LibraryEnd::Unreadable;
  std::vector<LibraryMember> members;
  std::string problem;  // Damaged, Unreadable: what libarchive or the system said
  int error = 0;        // Unreadable because opening failed: the errno value
};

// Every member in the archive's own order. The root entry of an ISO image
// (".") is no member.
LibraryListing ListWithLibrary(const std::string& path);

enum class MemberReadEnd {
  Read,         // `bytes` holds the whole member
  TooLarge,     // it holds more than the limit: `bytes` holds the first `limit`
  Encrypted,    // the member (or the archive's directory) is encrypted
  NotRegular,   // a folder, a link or anything else that has no bytes to read
  Damaged,      // its data cannot be unpacked (a bad CRC, a cut archive)
  Unsupported,  // libarchive does not know the member's method
  NotFound,     // there is no member at that index
  Unreadable,   // the archive cannot be opened or read at all
  NoProgram,    // the program that reads it (unar_member.h) is not installed
};

struct MemberBytes {
  MemberReadEnd end = MemberReadEnd::Unreadable;
  std::string bytes;
  std::string problem;  // what libarchive or the system said, for every end but Read
};

// The bytes of the member at `index` (LibraryMember::index), at most `limit`
// of them.
MemberBytes ReadWithLibrary(const std::string& path, std::size_t index, std::size_t limit);

// A member as a check of a changed archive compares it: what its entry says
// and the CRC-32 of all its bytes.
struct MemberDigest {
  LibraryMember member;
  std::uint32_t crc = 0;  // of the data; 0 for what is no regular file
};

// Every member with the CRC-32 of its data, in one pass; nothing when the
// archive cannot be read whole to its end (a damaged member, an encrypted
// one, a method libarchive does not know).
std::optional<std::vector<MemberDigest>> DigestWithLibrary(const std::string& path);

}  // namespace blurby
