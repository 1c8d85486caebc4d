#pragma once
// What the script modes learn of one archive: its directory, its top-level
// FILE_ID.DIZ and how that description measures against the usual rules.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/archive_listing.h"
#include "batch/member_source.h"

namespace blurby {

inline constexpr std::string_view kDescriptionName = "FILE_ID.DIZ";
// The rules a description is checked against.
inline constexpr std::size_t kMaxDescriptionWidth = 45;
inline constexpr std::size_t kMaxDescriptionLines = 10;
// From this many lines on a description is noted: the editor holds 8.
inline constexpr std::size_t kNotedDescriptionLines = 9;

// Why an archive falls short; each has a fixed text (ShortfallText).
enum class Shortfall {
  NoDescription,        // no FILE_ID.DIZ at all
  OnlyInSubfolder,      // FILE_ID.DIZ only in a sub-folder
  CaseTwins,            // two top-level FILE_ID.DIZ that differ only in case
  LineTooLong,          // a line longer than 45 characters
  TooManyLines,         // more than 10 lines
  ControlCharacters,    // control characters or ANSI escape sequences
  NotRegularFile,       // FILE_ID.DIZ is a directory, a link or the like
  Encrypted,            // FILE_ID.DIZ is encrypted
  TooLarge,             // FILE_ID.DIZ is over 64 KiB
  DamagedMember,        // FILE_ID.DIZ cannot be unpacked
  MemberUnreadable,     // FILE_ID.DIZ cannot be read for another reason
  DamagedDirectory,     // the archive's directory is damaged
  Unreadable,           // the archive cannot be read at all
  NotAnArchive,         // no format the program reads
  DanglingLink,         // a link to nothing
};
const char* ShortfallText(Shortfall shortfall);
// Shortfalls that mean the archive could not be read (the summary counts
// them apart).
bool IsUnreadable(Shortfall shortfall);

struct ArchiveSurvey {
  std::string path;          // where it was read
  std::string name;          // as shown: the name given, or the name in its directory
  BatchFormat format = BatchFormat::None;
  ListingStatus listing = ListingStatus::Unreadable;
  int error = 0;             // Unreadable: the system's code
  std::uint64_t fileSize = 0;
  std::int64_t modified = 0;  // the archive file's time, seconds since 1970
  std::optional<ListedMember> member;  // the FILE_ID.DIZ read (the first, for case twins)
  MemberRead read;                      // its bytes, when `member`
  std::vector<std::string> lines;       // its lines, when read whole
  bool utf8 = false;                    // its text decides for UTF-8
  std::vector<Shortfall> shortfalls;
  std::vector<std::string> details;     // beside each shortfall: "" or a few words more
  std::vector<std::string> notes;       // noted, but no shortfall
  bool HasDescription() const { return member && read.failure == MemberFailure::None; }
  bool Unread() const;                  // any shortfall that IsUnreadable
};

// Lists the archive, finds and reads its top-level FILE_ID.DIZ and checks
// it. `scratch`: as ReadMember takes it. Safe from several threads at once.
ArchiveSurvey SurveyArchive(const std::string& path, const std::string& name, BatchFormat format,
                            const std::string& scratch);

// The survey of an entry that is no archive to read (a dangling link, a
// missing file, a file of no known format).
ArchiveSurvey UnreadSurvey(const std::string& path, const std::string& name, Shortfall why, int error = 0);

// The top-level members named FILE_ID.DIZ in any letter case, in directory
// order; and whether one lies in a sub-folder.
std::vector<const ListedMember*> TopLevelDescriptions(const MemberListing& listing);
bool DescriptionInSubfolder(const MemberListing& listing);

}  // namespace blurby
