#pragma once
// The archive directory reader: one current archive, walked member header by
// member header with a find-first / find-next search over member names.
//
// Status values: 0 a matching member was found; 9999 unknown type, a first
// header of the wrong kind, or the end of the directory; -1 nothing open, or a
// read past the end of the file; any other positive value is the operating
// system's error code from opening or reading.
#include <cstdint>
#include <string>
#include <string_view>

#include "archives/archive_type.h"
#include "archives/header_rules.h"
#include "archives/header_window.h"

namespace blurby {

inline constexpr int kStatusFound = 0;
inline constexpr int kStatusNoMember = 9999;
inline constexpr int kStatusNothingRead = -1;

inline constexpr int kPatternWidth = 12;

struct ArchiveState {
  int handle = 0;  // 0: no archive was ever opened
  ArchiveType type = ArchiveType::None;
  std::string pattern = std::string(kPatternWidth, ' ');
  HeaderWindow header;  // the current member's header
};

// The reader's state. Setting pads or cuts the pattern to 12 characters.
void SetArchiveState(const ArchiveState& state);
const ArchiveState& GetArchiveState();
// Back to the state of program start, closing an archive left open.
void ResetArchiveReader();

// Opens the archive and finds its first member whose name matches `pattern`;
// returns the status. A name without any "." gets the first of .ZIP, .LZH,
// .ARC, .PAK, .ZOO, .ARJ that exists. On a nonzero status nothing stays open.
int FindFirstMember(std::string_view archiveName, std::string_view pattern);
// Steps to the next matching member; does nothing unless `status` is 0.
void FindNextMember(int& status);
// Closes the current archive. The state keeps describing its last member.
void CloseArchive();

// Where and why the last walk ended, once a find gave a nonzero status.
enum class WalkEnd {
  Walking,          // the last find found a member
  EndOfDirectory,   // the format's own end: every member was read
  Damaged,          // a header that is none, or cut by the end of the file
  Unreadable,       // unknown type, cannot be opened, or no archive of its type
};
struct WalkStop {
  WalkEnd end = WalkEnd::Walking;
  std::int64_t offset = 0;  // Damaged: where the header that stopped the walk lies
};
WalkStop LastWalkStop();

// Accessors for the current member; they never touch the file.
const MemberName& GetMemberName();
MemberDate GetMemberDate();
MemberSizes GetMemberSizes();
// The CRC-32 of the current member's data (ZIP, ARJ; see MemberCrcOf).
std::uint32_t GetMemberCrc();

}  // namespace blurby
