/*
 * Finds a file's format and turns its directory into a MemberListing. DetectFormat tries the name,
 * then the first bytes, then the ISO mark further in; ListArchive then either walks the archive
 * with an ArchiveReader or hands it to the foreign listing. In the walk, each header the reader
 * stands on becomes one ListedMember, with its name made showable and its time decoded by format.
 * The reason the walk ended becomes the listing's status, and members found before any damage are
 * kept.
 */
#include "batch/archive_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "archives/header_fields.h"
#include "archives/name_text.h"
#include "batch/description_text.h"
#include "batch/foreign_listing.h"
#include "platform/cp437.h"

namespace blurby {

namespace {

// ARJ's flag byte and the bit of a member packed with a password.
constexpr std::int64_t kArjFlagsAt = 8;
constexpr std::uint8_t kArjGarbled = 0x01;
constexpr std::uint8_t kArjDirectoryType = 3;
// ZIP's flag bit of an encrypted member.
constexpr std::uint16_t kZipEncrypted = 0x0001;

// The loop has no step of its own: DecodeUtf8 moves pos past each character it accepts. Empty text
// counts as valid.
bool ValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!platform::DecodeUtf8(text, pos)) return false;
  }
  return true;
}

// The month is checked before it indexes kDays. February has 29 days in the table and the leap
// rule takes the last one back: 29 February passes for 2000 and fails for 1900.
bool DateCanBe(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// A DOS time word: hours bits 11-15, minutes 5-10, seconds / 2 in 0-4.
void TakeDosTime(StoredTime& time, std::uint16_t word) {
  // For example 0x7D1C is 15:40:56: 15 in the top five bits, 40 in the middle six and 28, doubled,
  // in the low five.
  time.hour = word >> 11;
  time.minute = (word >> 5) & 0x3F;
  time.second = (word & 0x1F) * 2;
  time.hasTime = true;
  // The bits can hold up to 31:63:62. This only ever clears valid, so a date already found wrong
  // stays wrong.
  if (time.hour > 23 || time.minute > 59 || time.second > 59) time.valid = false;
}

// Takes only the time of day, with no time zone applied; the date comes from the reader. 90061
// seconds leave 3661 after a whole day, which is 01:01:01. The result is always in range, so valid
// is left alone.
void TakeUnixTime(StoredTime& time, std::uint32_t seconds) {
  const std::uint32_t ofDay = seconds % 86400;
  time.hour = static_cast<int>(ofDay / 3600);
  time.minute = static_cast<int>(ofDay / 60 % 60);
  time.second = static_cast<int>(ofDay % 60);
  time.hasTime = true;
}

StoredTime TimeOf(const ArchiveReader& reader) {
  const MemberDate date = reader.Date();
  StoredTime time;
  time.year = date.year;
  time.month = date.month;
  time.day = date.day;
  // Must be set before the switch, since TakeDosTime may clear it.
  time.valid = DateCanBe(date.year, date.month, date.day);
  const HeaderWindow& w = reader.State().header;
  switch (reader.State().type) {
    case ArchiveType::Zip: TakeDosTime(time, w.Word(kZipTime)); break;
    case ArchiveType::ArcPak: TakeDosTime(time, w.Word(kArcTime)); break;
    case ArchiveType::Zoo: TakeDosTime(time, w.Word(kZooTime)); break;
    case ArchiveType::Arj:
      // The same four bytes are read in two ways: as seconds when the host byte is 2, else as a
      // DOS date and time whose low 16 bits are the time. LZH below does likewise, by header
      // level.
      if (w.Byte(kArjHost) == 2) TakeUnixTime(time, w.UnsignedLong(kArjTime));
      else TakeDosTime(time, static_cast<std::uint16_t>(w.UnsignedLong(kArjTime) & 0xFFFF));
      break;
    case ArchiveType::Lzh:
      if (w.Byte(kLzhLevel) == 2) TakeUnixTime(time, w.UnsignedLong(kLzhTime));
      else TakeDosTime(time, static_cast<std::uint16_t>(w.UnsignedLong(kLzhTime) & 0xFFFF));
      break;
    case ArchiveType::None: break;
  }
  return time;
}

// Describes the member the reader stands on, so it must be called before FindNext moves on.
ListedMember CurrentMember(const ArchiveReader& reader, std::size_t index) {
  ListedMember member;
  member.index = index;
  const MemberName& name = reader.Name();
  member.storedName = name.stored.empty() ? name.text : name.stored;
  // The encoding the header says its name is in decides; a name of today's
  // rule is UTF-8 when valid, else code page 437.
  if (name.encoding != NameEncoding::Utf8WhenValid) {
    member.displayName = NameInUtf8(member.storedName, name.encoding);
  } else if (ValidUtf8(member.storedName)) {
    member.displayName = member.storedName;
  } else {
    member.displayName = DecodedLine(member.storedName, false);
  }
  // Set whenever the shown bytes differ from the stored ones, a plain conversion from code page
  // 437 included.
  member.nameLossy = member.displayName != member.storedName;
  const MemberSizes sizes = reader.Sizes();
  member.size = sizes.original;
  member.packedSize = sizes.packed;
  member.time = TimeOf(reader);
  const HeaderWindow& w = reader.State().header;
  const bool slashEnd = !member.storedName.empty() &&
                        (member.storedName.back() == '/' || member.storedName.back() == '\\');
  switch (reader.State().type) {
    case ArchiveType::Zip:
      member.encrypted = (reader.Flags() & kZipEncrypted) != 0;
      if (slashEnd) member.kind = MemberKind::Directory;
      break;
    case ArchiveType::Arj:
      member.encrypted = (w.Byte(kArjFlagsAt) & kArjGarbled) != 0;
      if (w.Byte(kArjFileType) == kArjDirectoryType || slashEnd) member.kind = MemberKind::Directory;
      break;
    case ArchiveType::Lzh: {
      // The method is five characters of the header, such as "-lh5-"; "-lhd-" marks a directory
      // even when the name has no slash at its end.
      for (int i = 0; i < 5; ++i) member.method += static_cast<char>(w.Byte(kLzhMethod.at + i));
      if (member.method == "-lhd-" || slashEnd) member.kind = MemberKind::Directory;
      break;
    }
    default:
      if (slashEnd) member.kind = MemberKind::Directory;
      break;
  }
  return member;
}

MemberListing ListOwn(const std::string& path, BatchFormat format) {
  MemberListing listing;
  listing.format = format;
  ArchiveReader reader;
  int status = reader.FindFirstAs(OwnReaderType(format), path, kAllMembers);
  while (status == kStatusFound) {
    // The count before the push is the member's index, so the first gets 0 and indexes follow
    // directory order.
    listing.members.push_back(CurrentMember(reader, listing.members.size()));
    reader.FindNext(status);
  }
  // Taken before Close, so the verdict does not hang on what closing does to the reader.
  const WalkOutcome outcome = reader.Outcome();
  reader.Close();
  switch (outcome.reason) {
    case WalkReason::Walking:
    case WalkReason::EndOfDirectory: listing.status = ListingStatus::Complete; break;
    case WalkReason::CutHeader:
    case WalkReason::BadCheck:
    case WalkReason::BadOffset:
      listing.status = ListingStatus::Damaged;
      listing.damagedAt = outcome.offset;
      break;
    case WalkReason::UnknownType: listing.status = ListingStatus::NotAnArchive; break;
    case WalkReason::CannotOpen:
    case WalkReason::ReadError:
      listing.status = ListingStatus::Unreadable;
      listing.error = outcome.error;
      break;
  }
  return listing;
}

}  // namespace

// A known ending answers without opening the file: a missing "x.zip" is still Zip, and the failure
// shows only when it is listed.
BatchFormat DetectFormat(const std::string& path) {
  const BatchFormat byName = FormatFromName(path);
  if (byName != BatchFormat::None) return byName;
  // O_NONBLOCK keeps the open of a fifo from waiting for a writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return BatchFormat::None;
  std::string first(kSignatureBytes, '\0');
  std::size_t got = 0;
  // A read may bring fewer bytes than asked, so this goes on until 512 are there or the file ends.
  // An interrupted read is repeated; any other error leaves the bytes got so far to be judged.
  while (got < first.size()) {
    const ssize_t n = read(fd, first.data() + got, first.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Drops the zero filling, so that the size tests in FormatFromSignature see how much was really
  // read.
  first.resize(got);
  BatchFormat format = FormatFromSignature(first);
  // An ISO 9660 image says what it is 32 KiB in: "CD001" in its first
  // volume descriptor, after the 16 sectors of its system area.
  constexpr off_t kVolumeDescriptorId = 16 * 2048 + 1;
  char id[5] = {};
  struct stat look {};
  // Reached only when no signature matched. The place is byte 32769, far past the bytes already
  // read; pread needs a file that can be positioned, hence the test for a regular one.
  if (format == BatchFormat::None && fstat(fd, &look) == 0 && S_ISREG(look.st_mode) &&
      pread(fd, id, sizeof id, kVolumeDescriptorId) == static_cast<ssize_t>(sizeof id) &&
      std::string_view(id, sizeof id) == "CD001") {
    format = BatchFormat::Iso;
  }
  close(fd);
  return format;
}

MemberListing ListArchive(const std::string& path, BatchFormat format) {
  // Needed before the next test: None is not an own format either and would go to the foreign
  // listing.
  if (format == BatchFormat::None) {
    MemberListing listing;
    listing.status = ListingStatus::NotAnArchive;
    return listing;
  }
  if (IsOwnReaderFormat(format)) return ListOwn(path, format);
  return ListForeignArchive(path, format);
}

}  // namespace blurby
