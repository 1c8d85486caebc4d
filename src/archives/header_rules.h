#pragma once
// The per-format rules for one member header. Each is a pure function of the
// archive type, the header's window and (for stepping) the header's offset;
// none of them reads the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "archives/archive_type.h"
#include "archives/header_window.h"
#include "archives/name_encoding.h"

namespace blurby {

// The first window of an archive (read at offset 0) is of this type.
bool PassesFirstHeaderCheck(ArchiveType type, const HeaderWindow& window);
// A further window is a member header of this type rather than the end.
bool PassesEndOfDirectoryCheck(ArchiveType type, const HeaderWindow& window);
// The window is the format's own end of the directory (an end marker, or
// for ZIP the central directory), not a damaged header.
bool IsEndOfDirectory(ArchiveType type, const HeaderWindow& window);
// How many bytes the whole header takes, as far as the window shows it: a
// window shorter than this holds only part of the header.
std::int64_t HeaderLength(ArchiveType type, const HeaderWindow& window);
// Offset of the header after the one at `current`. Computed in 64 bits: the
// reader decides what an offset that does not move forward means.
std::int64_t NextHeaderOffset(ArchiveType type, const HeaderWindow& window, std::int64_t current);
// ZOO only: where the first directory entry lies, from the archive header.
std::int64_t ZooFirstEntryOffset(const HeaderWindow& archiveHeader);
// ZIP only: the local header does not give the member's sizes. They follow
// its data (flag bit 3: written to a stream), so the header's may be 0, or
// only the central directory has their Zip64 form; its record has them.
bool ZipLocalSizesUnknown(const HeaderWindow& window);
// ZIP only: the extra block of type `id` in the extra field that lies at
// [start, end) of `window`; its data lie at [dataStart, dataEnd), cut at the
// field's end. False when there is none.
bool FindZipExtraBlock(const HeaderView& window, std::int64_t start, std::int64_t end, std::uint16_t id,
                       std::int64_t& dataStart, std::int64_t& dataEnd);
// ZIP only, for local headers and central directory records alike: the
// values of the fixed part, widened, of which those marked with all ones are
// taken from the Zip64 extra block of the extra field at [start, end), in
// the block's order. A header without the block keeps the marked values;
// false when the block holds fewer values than are marked (damaged).
struct Zip64Values {
  std::uint64_t original = 0;
  std::uint64_t packed = 0;
  std::uint64_t localOffset = 0;
};
bool ApplyZip64Extra(const HeaderView& window, std::int64_t start, std::int64_t end, Zip64Values& values);
// ZIP only: the local header in `window` holds exactly the name `name`.
bool ZipLocalNameIs(const HeaderWindow& window, std::string_view name);

struct MemberName {
  std::string text;  // at most 12 characters
  // The whole stored name as far as the window holds it (for names that are
  // longer than the 12 characters a list shows).
  std::string stored;
  // The stored name's full length: 0 when the header has no usable name (it
  // is stepped over), possibly more than 12, -1 for a ZOO name with no NUL.
  int length = 0;
  // How the stored bytes read as characters, as the header's format and
  // host say.
  NameEncoding encoding = NameEncoding::Utf8WhenValid;
};
MemberName MemberNameOf(ArchiveType type, const HeaderWindow& window);
// The same into `name`, whose strings keep their storage (a walk reuses one).
void ReadMemberName(ArchiveType type, const HeaderWindow& window, MemberName& name);

struct MemberDate {
  int month = 0;
  int day = 0;
  int year = 0;  // four digits
};
MemberDate MemberDateOf(ArchiveType type, const HeaderWindow& window);
// The header's date as a Unix time, for the headers that give one (LZH
// levels 2 and 3, ARJ from a Unix host); false for the others. Its date is
// DateOfUnixTime's, the local day of that moment.
bool MemberUnixTimeOf(ArchiveType type, const HeaderWindow& window, std::uint32_t& seconds);
MemberDate DateOfUnixTime(std::uint32_t seconds);
// A packed date word: day bits 0-4, month bits 5-8, year - 1980 bits 9-15.
MemberDate DecodeDateWord(std::uint16_t word);

// Unsigned: 32-bit fields hold up to 4 GiB - 1, Zip64 ones more.
struct MemberSizes {
  std::uint64_t original = 0;
  std::uint64_t packed = 0;
};
MemberSizes MemberSizesOf(ArchiveType type, const HeaderWindow& window);
// The CRC-32 of the member's data as its header gives it (ZIP, ARJ); 0 for the
// formats whose headers carry only a 16-bit check, and for a ZIP member whose
// CRC follows its data (the central directory has it).
std::uint32_t MemberCrcOf(ArchiveType type, const HeaderWindow& window);

// What a walk asks of one header, worked out together: each of HeaderLength,
// NextHeaderOffset and MemberSizesOf as they give it, and for ZIP whether the
// local header lacks the sizes (ZipLocalSizesUnknown; false for the others).
struct HeaderLayout {
  std::int64_t length = 0;
  std::int64_t next = 0;
  MemberSizes sizes;
  bool zipSizesUnknown = false;
};
HeaderLayout HeaderLayoutOf(ArchiveType type, const HeaderWindow& window, std::int64_t current);

}  // namespace blurby
