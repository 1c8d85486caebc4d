#include "archives/header_rules.h"

#include <algorithm>

#include "platform/calendar.h"

namespace blurby {

namespace {

constexpr int kMaxDelivered = 12;

// One fixed field of a header: where it starts and how many bytes it takes.
struct Field {
  int at;
  int width;
};

// `count` bytes from `start`, the space fill where the window ends.
std::string WindowText(const HeaderWindow& window, std::int64_t start, std::int64_t count) {
  std::string text(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)),
                   static_cast<char>(kWindowFill));
  const std::int64_t inside = std::clamp<std::int64_t>(window.size - start, 0, count);
  if (start >= 0 && inside > 0) {
    const std::uint8_t* from = window.bytes.data() + start;
    std::copy(from, from + inside, text.begin());
  }
  return text;
}

// `length` bytes from `start`, of which at most 12 are delivered; `storedLength`
// bytes (cut at the window's end) make the whole stored name.
MemberName NameAt(const HeaderWindow& window, std::int64_t start, int length, int storedLength) {
  MemberName name;
  name.length = length;
  name.text = WindowText(window, start, std::clamp(length, 0, kMaxDelivered));
  name.stored = WindowText(
      window, start,
      std::clamp<std::int64_t>(storedLength, 0, std::max<std::int64_t>(0, window.size - start)));
  return name;
}

MemberName NameAt(const HeaderWindow& window, std::int64_t start, int length) {
  return NameAt(window, start, length, length);
}

// Index of the first NUL among `span` bytes from `start`, or -1.
int FindNul(const HeaderWindow& window, std::int64_t start, int span) {
  for (int i = 0; i < span; ++i) {
    if (window.Byte(start + i) == 0) return i;
  }
  return -1;
}

MemberDate DateOfUnixTime(std::uint32_t seconds) {
  platform::CalendarDate date = platform::LocalDateOf(static_cast<std::int64_t>(seconds));
  return MemberDate{date.month, date.day, date.year};
}

// --- ARC and PAK ---------------------------------------------------------
// marker 0/1, method 1/1, name 2/13, packed size 15/4, date 19/2, time 21/2,
// check 23/2, size 25/4 (absent in the short header of method 1).
namespace arc {
constexpr Field kMarker{0, 1}, kMethod{1, 1}, kName{2, 13}, kPacked{15, 4}, kDate{19, 2},
    kSize{25, 4};
constexpr std::uint8_t kMarkerByte = 26;
constexpr std::uint8_t kShortHeaderMethod = 1;
constexpr int kHeaderLength = 29;
constexpr int kShortHeaderLength = 25;
}  // namespace arc

bool ArcHeaderOk(const HeaderWindow& w) {
  return w.Byte(arc::kMarker.at) == arc::kMarkerByte && w.Byte(arc::kMethod.at) != 0;
}

bool ArcShort(const HeaderWindow& w) { return w.Byte(arc::kMethod.at) == arc::kShortHeaderMethod; }

std::int64_t ArcHeaderLength(const HeaderWindow& w) {
  return ArcShort(w) ? arc::kShortHeaderLength : arc::kHeaderLength;
}

MemberName ArcName(const HeaderWindow& w) {
  int nul = FindNul(w, arc::kName.at, arc::kName.width);
  return NameAt(w, arc::kName.at, nul < 0 ? kMaxDelivered : nul);
}

MemberSizes ArcSizes(const HeaderWindow& w) {
  const std::uint64_t packed = w.UnsignedLong(arc::kPacked.at);
  return MemberSizes{ArcShort(w) ? packed : w.UnsignedLong(arc::kSize.at), packed};
}

// --- LZH ------------------------------------------------------------------
// Levels 0 and 1: header size 0/1 (after these two bytes), check 1/1, method
// 2/5, packed size 7/4, size 11/4, time 15/2, date 17/2, attribute 19/1,
// level 20/1, name length 21/1, name 22/n. Level 2 gives the whole header's
// length in 0/2, a Unix time in 15/4, and the name in an extension from 24.
namespace lzh {
constexpr Field kHeaderSize{0, 1}, kMethod{2, 5}, kPacked{7, 4}, kSize{11, 4}, kTime{15, 4},
    kDate{17, 2}, kLevel{20, 1}, kNameLength{21, 1}, kName{22, 0}, kFirstExtensionSize{24, 2};
constexpr std::uint8_t kFileNameExtension = 1;
constexpr int kExtensionOverhead = 3;  // type byte and the next extension's size
}  // namespace lzh

bool IsLzhLevel2(const HeaderWindow& w) { return w.Byte(lzh::kLevel.at) == 2; }

bool LzhEndOk(const HeaderWindow& w) {
  if (w.Byte(lzh::kMethod.at) != '-') return false;
  return IsLzhLevel2(w) ? w.Word(lzh::kHeaderSize.at) != 0 : w.Byte(lzh::kHeaderSize.at) != 0;
}

std::int64_t LzhHeaderLength(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? w.Word(lzh::kHeaderSize.at) : w.Byte(lzh::kHeaderSize.at) + 2;
}

MemberName LzhLevel2Name(const HeaderWindow& w) {
  int size = w.Word(lzh::kFirstExtensionSize.at);
  std::int64_t at = lzh::kFirstExtensionSize.at + 2;
  // Each step moves forward by at least 3 bytes and stops at the window's end.
  while (size >= lzh::kExtensionOverhead && at < w.size) {
    if (w.Byte(at) == lzh::kFileNameExtension) {
      return NameAt(w, at + 1, size - lzh::kExtensionOverhead);
    }
    int nextSize = w.Word(at + size - 2);
    at += size;
    size = nextSize;
  }
  return MemberName{};
}

MemberName LzhName(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? LzhLevel2Name(w)
                        : NameAt(w, lzh::kName.at, w.Byte(lzh::kNameLength.at));
}

MemberDate LzhDate(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? DateOfUnixTime(w.UnsignedLong(lzh::kTime.at))
                        : DecodeDateWord(w.Word(lzh::kDate.at));
}

// --- ZIP ------------------------------------------------------------------
// Local header: signature 0/4, flags 6/2, method 8/2, time 10/2, date 12/2,
// CRC 14/4, packed size 18/4, size 22/4, name length 26/2, extra length 28/2,
// fixed part 30, then the name and the extra field.
namespace zip {
constexpr Field kFlags{6, 2}, kDate{12, 2}, kPacked{18, 4}, kSize{22, 4},
    kNameLength{26, 2}, kExtraLength{28, 2};
constexpr int kFixedPart = 30;
// Flag bit 3: the sizes follow the member's data; the local header's may be 0.
constexpr std::uint16_t kSizesAfterData = 0x0008;
// A 32-bit size of all ones: the real one is in the Zip64 extra block.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
}  // namespace zip

bool ZipSignatureIs(const HeaderWindow& w, std::uint8_t third, std::uint8_t fourth) {
  return w.Byte(0) == 'P' && w.Byte(1) == 'K' && w.Byte(2) == third && w.Byte(3) == fourth;
}

bool ZipHeaderOk(const HeaderWindow& w) { return ZipSignatureIs(w, 3, 4); }

// The records that may follow the last member: the central directory, the
// Zip64 end records, the archive extra data record and the end record.
bool ZipDirectoryFollows(const HeaderWindow& w) {
  return ZipSignatureIs(w, 1, 2) || ZipSignatureIs(w, 5, 6) || ZipSignatureIs(w, 6, 6) ||
         ZipSignatureIs(w, 6, 7) || ZipSignatureIs(w, 6, 8) || ZipSignatureIs(w, 5, 5);
}

std::int64_t ZipHeaderLength(const HeaderWindow& w) {
  return zip::kFixedPart + w.Word(zip::kNameLength.at) + w.Word(zip::kExtraLength.at);
}

// The sizes of the local header, the Zip64 extra block standing in for the
// ones marked with all ones (original size first, as the block orders them).
MemberSizes ZipSizes(const HeaderWindow& w) {
  const std::uint32_t original = w.UnsignedLong(zip::kSize.at);
  const std::uint32_t packed = w.UnsignedLong(zip::kPacked.at);
  MemberSizes sizes{original, packed};
  if (original != zip::kZip64Marker && packed != zip::kZip64Marker) return sizes;
  const std::int64_t extraStart = zip::kFixedPart + w.Word(zip::kNameLength.at);
  const std::int64_t extraEnd = extraStart + w.Word(zip::kExtraLength.at);
  for (std::int64_t at = extraStart; at + 4 <= extraEnd;) {
    const std::uint16_t id = w.Word(at);
    const std::int64_t blockEnd = at + 4 + w.Word(at + 2);
    if (id == zip::kZip64ExtraId) {
      std::int64_t field = at + 4;
      if (original == zip::kZip64Marker && field + 8 <= blockEnd) {
        sizes.original = w.Quad(field);
        field += 8;
      }
      if (packed == zip::kZip64Marker && field + 8 <= blockEnd) sizes.packed = w.Quad(field);
      break;
    }
    at = blockEnd;
  }
  return sizes;
}

// --- ZOO ------------------------------------------------------------------
// Archive header: tag 20/4, first entry 24/4. Directory entry: next entry
// 6/4, date 14/2, time 16/2, check 18/2, size 20/4, packed size 24/4, deleted
// 30/1, name 38/13.
namespace zoo {
constexpr Field kTag{20, 4}, kFirstEntry{24, 4}, kNext{6, 4}, kDate{14, 2}, kSize{20, 4},
    kPacked{24, 4}, kDeleted{30, 1}, kName{38, 13};
constexpr std::uint8_t kTagBytes[] = {220, 167, 196, 253};
}  // namespace zoo

bool ZooTagOk(const HeaderWindow& w) {
  for (int i = 0; i < zoo::kTag.width; ++i) {
    if (w.Byte(zoo::kTag.at + i) != zoo::kTagBytes[i]) return false;
  }
  return true;
}

MemberName ZooName(const HeaderWindow& w) {
  if (w.Byte(zoo::kDeleted.at) == 1) return MemberName{};
  int nul = FindNul(w, zoo::kName.at, zoo::kName.width);
  if (nul >= 0) return NameAt(w, zoo::kName.at, nul);
  MemberName name = NameAt(w, zoo::kName.at, kMaxDelivered, zoo::kName.width);
  name.length = -1;
  return name;
}

// --- ARJ ------------------------------------------------------------------
// Header id 0/2, basic header size 2/2 (what follows up to the header's CRC),
// first header size 4/1, host 7/1, method 9/1, file type 10/1, time and date
// 12/4, packed size 16/4, size 20/4; the name follows the first header at
// 4 + its size, up to a NUL. After the basic header come its CRC (4 bytes)
// and extended headers, each a 2-byte size, that many bytes and a CRC; a size
// of 0 ends them.
namespace arj {
constexpr Field kBasicSize{2, 2}, kFirstHeaderSize{4, 1}, kHost{7, 1},
    kFileType{10, 1}, kTime{12, 4}, kDate{14, 2}, kPacked{16, 4}, kSize{20, 4};
constexpr std::uint8_t kMainHeader = 2;
constexpr std::uint8_t kUnixHost = 2;
constexpr int kBasicSizeLimit = 2600;  // the format's largest basic header
constexpr int kCrcWidth = 4;
constexpr int kExtendedSizeWidth = 2;
constexpr int kIdAndSize = 4;
}  // namespace arj

bool ArjIdOk(const HeaderWindow& w) { return w.Byte(0) == 96 && w.Byte(1) == 234; }

bool ArjEndOk(const HeaderWindow& w) {
  const std::uint16_t basic = w.Word(arj::kBasicSize.at);
  return ArjIdOk(w) && basic != 0 && basic <= arj::kBasicSizeLimit;
}

// Basic header, its CRC and every extended header, as far as the window
// shows them: when the window ends inside the chain, the length reaches just
// past the window, so that a longer read shows the rest.
std::int64_t ArjHeaderLength(const HeaderWindow& w) {
  std::int64_t at = arj::kIdAndSize + w.Word(arj::kBasicSize.at) + arj::kCrcWidth;
  for (;;) {
    if (at + arj::kExtendedSizeWidth > w.size) return at + arj::kExtendedSizeWidth;
    const std::uint16_t size = w.Word(at);
    at += arj::kExtendedSizeWidth;
    if (size == 0) return at;
    at += size + arj::kCrcWidth;
    if (at > kMaxHeaderWindow) return at;
  }
}

// The main header carries no data: its field at offset 16 is a time.
std::int64_t ArjNext(const HeaderWindow& w, std::int64_t current) {
  const std::uint64_t data =
      w.Byte(arj::kFileType.at) == arj::kMainHeader ? 0 : w.UnsignedLong(arj::kPacked.at);
  return current + ArjHeaderLength(w) + static_cast<std::int64_t>(data);
}

// The name follows the first header and ends with a NUL inside the basic
// header.
MemberName ArjName(const HeaderWindow& w) {
  if (w.Byte(arj::kFileType.at) > 1) return MemberName{};  // main header, directory, volume label
  const int start = arj::kIdAndSize + w.Byte(arj::kFirstHeaderSize.at);
  const int basicEnd = arj::kIdAndSize + std::min<int>(w.Word(arj::kBasicSize.at), arj::kBasicSizeLimit);
  const int nul = FindNul(w, start, std::max(0, basicEnd - start));
  return NameAt(w, start, nul < 0 ? 0 : nul);
}

MemberDate ArjDate(const HeaderWindow& w) {
  if (w.Byte(arj::kHost.at) == arj::kUnixHost) return DateOfUnixTime(w.UnsignedLong(arj::kTime.at));
  return DecodeDateWord(w.Word(arj::kDate.at));
}

std::int64_t Plus(std::int64_t current, std::int64_t header, std::uint64_t data) {
  return current + header + static_cast<std::int64_t>(data);
}

}  // namespace

MemberDate DecodeDateWord(std::uint16_t word) {
  return MemberDate{(word >> 5) & 0x0F, word & 0x1F, (word >> 9) + 1980};
}

bool PassesFirstHeaderCheck(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderOk(window);
    case ArchiveType::Lzh: return window.Byte(lzh::kMethod.at) == '-';
    case ArchiveType::Zip: return ZipHeaderOk(window);
    case ArchiveType::Zoo: return ZooTagOk(window);
    case ArchiveType::Arj: return ArjIdOk(window);
    case ArchiveType::None: break;
  }
  return false;
}

bool PassesEndOfDirectoryCheck(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderOk(window);
    case ArchiveType::Lzh: return LzhEndOk(window);
    case ArchiveType::Zip: return ZipHeaderOk(window);
    case ArchiveType::Zoo: return true;  // the walk follows the chain to the end of the file
    case ArchiveType::Arj: return ArjEndOk(window);
    case ArchiveType::None: break;
  }
  return false;
}

bool IsEndOfDirectory(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak:
      return window.Byte(arc::kMarker.at) == arc::kMarkerByte && window.Byte(arc::kMethod.at) == 0;
    case ArchiveType::Lzh: return window.size >= 1 && window.Byte(lzh::kHeaderSize.at) == 0;
    case ArchiveType::Zip: return ZipDirectoryFollows(window);
    case ArchiveType::Zoo: return false;  // its chain ends with a next offset of 0
    case ArchiveType::Arj:
      return ArjIdOk(window) && window.size >= 4 && window.Word(arj::kBasicSize.at) == 0;
    case ArchiveType::None: break;
  }
  return false;
}

std::int64_t HeaderLength(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderLength(window);
    case ArchiveType::Lzh: return LzhHeaderLength(window);
    case ArchiveType::Zip: return ZipHeaderLength(window);
    case ArchiveType::Zoo: return zoo::kName.at + zoo::kName.width;  // the fields the walk uses
    case ArchiveType::Arj: return ArjHeaderLength(window);
    case ArchiveType::None: break;
  }
  return kHeaderWindowSize;
}

std::int64_t NextHeaderOffset(ArchiveType type, const HeaderWindow& window, std::int64_t current) {
  switch (type) {
    case ArchiveType::ArcPak:
      return Plus(current, ArcHeaderLength(window), window.UnsignedLong(arc::kPacked.at));
    case ArchiveType::Lzh:
      return Plus(current, LzhHeaderLength(window), window.UnsignedLong(lzh::kPacked.at));
    case ArchiveType::Zip: return Plus(current, ZipHeaderLength(window), ZipSizes(window).packed);
    case ArchiveType::Zoo: return window.UnsignedLong(zoo::kNext.at);
    case ArchiveType::Arj: return ArjNext(window, current);
    case ArchiveType::None: break;
  }
  return current;
}

std::int64_t ZooFirstEntryOffset(const HeaderWindow& archiveHeader) {
  return archiveHeader.UnsignedLong(zoo::kFirstEntry.at);
}

bool ZipLocalSizesUnknown(const HeaderWindow& window) {
  if ((window.Word(zip::kFlags.at) & zip::kSizesAfterData) != 0) return true;
  const MemberSizes sizes = ZipSizes(window);
  return sizes.packed == zip::kZip64Marker || sizes.original == zip::kZip64Marker;
}

MemberName MemberNameOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcName(window);
    case ArchiveType::Lzh: return LzhName(window);
    case ArchiveType::Zip: return NameAt(window, zip::kFixedPart, window.Word(zip::kNameLength.at));
    case ArchiveType::Zoo: return ZooName(window);
    case ArchiveType::Arj: return ArjName(window);
    case ArchiveType::None: break;
  }
  return MemberName{};
}

MemberDate MemberDateOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return DecodeDateWord(window.Word(arc::kDate.at));
    case ArchiveType::Lzh: return LzhDate(window);
    case ArchiveType::Zip: return DecodeDateWord(window.Word(zip::kDate.at));
    case ArchiveType::Zoo: return DecodeDateWord(window.Word(zoo::kDate.at));
    case ArchiveType::Arj: return ArjDate(window);
    case ArchiveType::None: break;
  }
  return MemberDate{};
}

MemberSizes MemberSizesOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcSizes(window);
    case ArchiveType::Lzh:
      return MemberSizes{window.UnsignedLong(lzh::kSize.at), window.UnsignedLong(lzh::kPacked.at)};
    case ArchiveType::Zip: return ZipSizes(window);
    case ArchiveType::Zoo:
      return MemberSizes{window.UnsignedLong(zoo::kSize.at), window.UnsignedLong(zoo::kPacked.at)};
    case ArchiveType::Arj:
      return MemberSizes{window.UnsignedLong(arj::kSize.at), window.UnsignedLong(arj::kPacked.at)};
    case ArchiveType::None: break;
  }
  return MemberSizes{};
}

}  // namespace blurby
