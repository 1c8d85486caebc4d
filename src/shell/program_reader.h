#pragma once
// The program's one archive reader and the names the workflows walk it by:
// find-first / find-next over the current archive, its current member, and
// how the last walk ended. Each is a thin call on that one reader; a caller
// that wants a reader of its own makes an ArchiveReader instead.
#include <cstdint>
#include <string_view>

#include "archives/archive_entries.h"
#include "archives/archive_reader.h"

namespace blurby {

ArchiveReader& ProgramReader();
// Back to the state of program start, closing an archive left open.
void ResetArchiveReader();

// The program reader's state. Setting pads or cuts the pattern to 12 characters.
void SetArchiveState(const ArchiveState& state);
const ArchiveState& GetArchiveState();

// ArchiveReader::FindFirst, FindNext and Close on the program reader.
int FindFirstMember(std::string_view archiveName, std::string_view pattern);
void FindNextMember(int& status);
void CloseArchive();

WalkStop LastWalkStop();
const WalkOutcome& LastWalkOutcome();

// The current member; they never touch the file.
const MemberName& GetMemberName();
MemberDate GetMemberDate();
MemberSizes GetMemberSizes();
std::uint32_t GetMemberCrc();

// The walks of archives/archive_entries.h on the program reader.
WalkResult WalkArchiveEntries(std::string_view archiveName, const EntryVisitor& visit);
ArchiveListing ListArchiveEntries(std::string_view archiveName);
template <typename Visit>
WalkResult WalkArchiveMembers(std::string_view archiveName, Visit&& visit) {
  return WalkArchiveMembers(ProgramReader(), archiveName, visit);
}

}  // namespace blurby
