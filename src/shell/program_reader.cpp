/*
 * Forwards free functions to a single ArchiveReader, so a find-first, the find-nexts after it and
 * the member getters work on the same walk.
 */
#include "shell/program_reader.h"

namespace blurby {

namespace {

ArchiveReader programReader;

}  // namespace

// Hands out the shared object itself: what a caller does through it shows in the functions below.
ArchiveReader& ProgramReader() { return programReader; }

// Assigns over the reader in place, so references from ProgramReader stay valid.
void ResetArchiveReader() { programReader = ArchiveReader{}; }

void SetArchiveState(const ArchiveState& state) { programReader.SetState(state); }

const ArchiveState& GetArchiveState() { return programReader.State(); }

int FindFirstMember(std::string_view archiveName, std::string_view pattern) {
  return programReader.FindFirst(archiveName, pattern);
}

void FindNextMember(int& status) { programReader.FindNext(status); }

void CloseArchive() { programReader.Close(); }

WalkStop LastWalkStop() { return programReader.Stop(); }

const WalkOutcome& LastWalkOutcome() { return programReader.Outcome(); }

const MemberName& GetMemberName() { return programReader.Name(); }

MemberDate GetMemberDate() { return programReader.Date(); }

MemberSizes GetMemberSizes() { return programReader.Sizes(); }

std::uint32_t GetMemberCrc() { return programReader.Crc(); }

WalkResult WalkArchiveEntries(std::string_view archiveName, const EntryVisitor& visit) {
  // The extra reader argument selects the overload in archives/archive_entries.h; this is no
  // recursion.
  return WalkArchiveEntries(programReader, archiveName, visit);
}

ArchiveListing ListArchiveEntries(std::string_view archiveName) {
  return ListArchiveEntries(programReader, archiveName);
}

}  // namespace blurby
