/*
 * Builds the report on one archive: SurveyArchive lists it, picks the top-level FILE_ID.DIZ, reads
 * it and measures its text. Each step adds what it finds wrong as a shortfall, and returns early
 * where nothing further can be learned. Findings do not exclude one another, so a damaged
 * directory, case twins and an overlong line can all appear in one survey. UnreadSurvey gives the
 * same kind of report for an entry that is not listed at all.
 */
#include "batch/archive_survey.h"

#include <sys/stat.h>

#include <cstring>

#include "batch/description_text.h"

namespace blurby {

namespace {

// Folds only a-z, whatever the locale; other bytes must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The name without a leading "./".
std::string_view Unprefixed(std::string_view name) {
  while (name.starts_with("./")) name.remove_prefix(2);
  return name;
}

// Takes either slash as a separator, since stored names may use both: "a/b\c" gives "c".
std::string_view BaseName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Every shortfall in this code is added here, because shortfalls and details run in parallel:
// detail i belongs to shortfall i, and is empty when there is nothing to say.
void Add(ArchiveSurvey& survey, Shortfall why, std::string detail = {}) {
  survey.shortfalls.push_back(why);
  survey.details.push_back(std::move(detail));
}

// Control characters other than tab (an ANSI escape sequence starts with one).
bool HasControls(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    for (const char c : line) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
      // for control characters.
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return true;
    }
  return false;
}

void CheckText(ArchiveSurvey& survey) {
  const std::vector<std::string>& lines = survey.lines;
  std::size_t widest = 0, widestLine = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t width = LineCharacters(lines[i], survey.utf8);
    if (width > widest) {
      widest = width;
      widestLine = i + 1;
    }
  }
  if (widest > kMaxDescriptionWidth)
    Add(survey, Shortfall::LineTooLong,
        "line " + std::to_string(widestLine) + ": " + std::to_string(widest) + " characters");
  // Eight lines pass silently, 9 and 10 give a note, and 11 or more give a shortfall and no note.
  if (lines.size() > kMaxDescriptionLines) {
    Add(survey, Shortfall::TooManyLines, std::to_string(lines.size()) + " lines");
  } else if (lines.size() >= kNotedDescriptionLines) {
    survey.notes.push_back(std::to_string(lines.size()) + " lines (the editor holds 8)");
  }
  if (HasControls(lines)) Add(survey, Shortfall::ControlCharacters);
}

Shortfall ShortfallOfRead(MemberFailure failure) {
  switch (failure) {
    case MemberFailure::TooLarge: return Shortfall::TooLarge;
    case MemberFailure::Encrypted: return Shortfall::Encrypted;
    case MemberFailure::NotRegular: return Shortfall::NotRegularFile;
    case MemberFailure::Damaged: return Shortfall::DamagedMember;
    default: return Shortfall::MemberUnreadable;
  }
}

}  // namespace

// The numbers in these texts are written out by hand: 45 and 10 repeat kMaxDescriptionWidth and
// kMaxDescriptionLines and have to change along with them.
const char* ShortfallText(Shortfall shortfall) {
  switch (shortfall) {
    case Shortfall::NoDescription: return "no FILE_ID.DIZ";
    case Shortfall::OnlyInSubfolder: return "FILE_ID.DIZ only in a sub-folder";
    case Shortfall::CaseTwins: return "two FILE_ID.DIZ that differ only in case";
    case Shortfall::LineTooLong: return "a line longer than 45 characters";
    case Shortfall::TooManyLines: return "more than 10 lines";
    case Shortfall::ControlCharacters: return "control characters or ANSI escape sequences";
    case Shortfall::NotRegularFile: return "FILE_ID.DIZ is not a regular file";
    case Shortfall::Encrypted: return "FILE_ID.DIZ is encrypted";
    case Shortfall::TooLarge: return "FILE_ID.DIZ is too large (over 64 KiB)";
    case Shortfall::DamagedMember: return "FILE_ID.DIZ is damaged";
    case Shortfall::MemberUnreadable: return "FILE_ID.DIZ cannot be read";
    case Shortfall::DamagedDirectory: return "damaged archive directory";
    case Shortfall::Unreadable: return "cannot be read";
    case Shortfall::NotAnArchive: return "not an archive BLURBY reads";
    case Shortfall::DanglingLink: return "a link to nothing";
  }
  return "";
}

// DamagedDirectory counts as unreadable here although such an archive may still have had its
// description read and checked.
bool IsUnreadable(Shortfall shortfall) {
  return shortfall == Shortfall::Unreadable || shortfall == Shortfall::NotAnArchive ||
         shortfall == Shortfall::DanglingLink || shortfall == Shortfall::DamagedDirectory;
}

bool ArchiveSurvey::Unread() const {
  for (const Shortfall s : shortfalls)
    if (IsUnreadable(s)) return true;
  return false;
}

// The pointers lead into listing.members, so the listing must outlive them and stay unchanged.
// "./File_Id.Diz" is found; "docs/FILE_ID.DIZ" is not, as a slash remains once the "./" is gone.
std::vector<const ListedMember*> TopLevelDescriptions(const MemberListing& listing) {
  std::vector<const ListedMember*> found;
  for (const ListedMember& member : listing.members) {
    const std::string_view name = Unprefixed(member.storedName);
    if (name.find_first_of("/\\") == std::string_view::npos && SameLetters(name, kDescriptionName))
      found.push_back(&member);
  }
  return found;
}

bool DescriptionInSubfolder(const MemberListing& listing) {
  for (const ListedMember& member : listing.members) {
    const std::string_view name = Unprefixed(member.storedName);
    if (name.find_first_of("/\\") != std::string_view::npos && SameLetters(BaseName(name), kDescriptionName))
      return true;
  }
  return false;
}

// An error of 0 means the system gave no reason, and the detail stays empty. Format and listing
// status keep their defaults, whatever the shortfall.
ArchiveSurvey UnreadSurvey(const std::string& path, const std::string& name, Shortfall why, int error) {
  ArchiveSurvey survey;
  survey.path = path;
  survey.name = name;
  survey.error = error;
  Add(survey, why, error != 0 ? std::strerror(error) : "");
  return survey;
}

ArchiveSurvey SurveyArchive(const std::string& path, const std::string& name, BatchFormat format,
                            const std::string& scratch) {
  ArchiveSurvey survey;
  survey.path = path;
  survey.name = name;
  survey.format = format;
  struct stat look {};
  // A failing stat is no finding of its own: size and time stay 0 and the listing below decides
  // what is reported.
  if (stat(path.c_str(), &look) == 0) {
    survey.fileSize = static_cast<std::uint64_t>(look.st_size);
    survey.modified = look.st_mtime;
  }
  const MemberListing listing = ListArchive(path, format);
  survey.listing = listing.status;
  survey.error = listing.error;
  // Only the first two cases return. After damage the survey goes on, since the description may be
  // among the members listed before it.
  switch (listing.status) {
    case ListingStatus::NotAnArchive: Add(survey, Shortfall::NotAnArchive); return survey;
    case ListingStatus::Unreadable:
      Add(survey, Shortfall::Unreadable, listing.error != 0 ? std::strerror(listing.error) : "");
      return survey;
    case ListingStatus::Damaged:
      Add(survey, Shortfall::DamagedDirectory, "at offset " + std::to_string(listing.damagedAt));
      break;
    case ListingStatus::Complete: break;
  }
  const std::vector<const ListedMember*> found = TopLevelDescriptions(listing);
  if (found.empty()) {
    // A damaged directory may hold one past the damage: that is no finding.
    if (listing.status == ListingStatus::Complete) {
      Add(survey, DescriptionInSubfolder(listing) ? Shortfall::OnlyInSubfolder : Shortfall::NoDescription);
    }
    return survey;
  }
  // Twins do not end the survey: the first in directory order is still read and checked.
  if (found.size() > 1) Add(survey, Shortfall::CaseTwins);
  // Copied, because the listing and the pointers into it end with this function while the survey
  // is returned.
  survey.member = *found.front();
  survey.read = ReadMember(path, format, *survey.member, kMemberLimit, scratch);
  // After a failed read, lines stays empty and the text checks are left out, so no finding is made
  // about text that was not read.
  if (survey.read.failure != MemberFailure::None) {
    // The reader's own words where the shortfall's do not say it all.
    const Shortfall why = ShortfallOfRead(survey.read.failure);
    const bool sayMore = why == Shortfall::DamagedMember || why == Shortfall::MemberUnreadable;
    Add(survey, why, sayMore ? survey.read.detail : std::string());
    return survey;
  }
  survey.lines = DescriptionLines(survey.read.bytes);
  // Must be set before CheckText, which counts a line's characters by it.
  survey.utf8 = DescriptionIsUtf8(survey.read.bytes);
  CheckText(survey);
  return survey;
}

}  // namespace blurby
