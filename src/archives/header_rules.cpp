#include "archives/header_rules.h"

#include <algorithm>

#include "platform/calendar.h"

namespace blurby {

namespace {

constexpr int kMaxDelivered = 12;

// `count` bytes from `start`, the space fill where the window ends.
std::string WindowText(const HeaderWindow& window, int start, int count) {
  std::string text(static_cast<std::size_t>(count), static_cast<char>(kWindowFill));
  int inside = std::clamp(window.size - start, 0, count);
  if (start >= 0 && inside > 0) {
    const std::uint8_t* from = window.bytes.data() + start;
    std::copy(from, from + inside, text.begin());
  }
  return text;
}

// `length` bytes from `start`, of which at most 12 are delivered; `storedLength`
// bytes (cut at the window's end) make the whole stored name.
MemberName NameAt(const HeaderWindow& window, int start, int length, int storedLength) {
  MemberName name;
  name.length = length;
  name.text = WindowText(window, start, std::clamp(length, 0, kMaxDelivered));
  name.stored = WindowText(window, start, std::clamp(storedLength, 0, std::max(0, window.size - start)));
  return name;
}

MemberName NameAt(const HeaderWindow& window, int start, int length) {
  return NameAt(window, start, length, length);
}

// Index of the first NUL among `span` bytes from `start`, or -1.
int FindNul(const HeaderWindow& window, int start, int span) {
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
constexpr std::uint8_t kArcMarker = 26;
constexpr std::uint8_t kArcShortHeaderMethod = 1;

bool ArcHeaderOk(const HeaderWindow& w) { return w.Byte(0) == kArcMarker && w.Byte(1) != 0; }

std::int64_t ArcNext(const HeaderWindow& w, std::int64_t current) {
  int headerSize = w.Byte(1) == kArcShortHeaderMethod ? 25 : 29;
  return current + headerSize + w.Long(15);
}

MemberName ArcName(const HeaderWindow& w) {
  int nul = FindNul(w, 2, 13);
  return NameAt(w, 2, nul < 0 ? kMaxDelivered : nul);
}

MemberSizes ArcSizes(const HeaderWindow& w) {
  std::int32_t packed = w.Long(15);
  return MemberSizes{w.Byte(1) == kArcShortHeaderMethod ? packed : w.Long(25), packed};
}

// --- LZH ------------------------------------------------------------------
// Level 2 headers give their whole length in 16 bits, a Unix time, and the
// name in an extended header; levels 0 and 1 share the original layout.
bool IsLzhLevel2(const HeaderWindow& w) { return w.Byte(20) == 2; }

bool LzhEndOk(const HeaderWindow& w) {
  if (w.Byte(2) != '-') return false;
  return IsLzhLevel2(w) ? w.Word(0) != 0 : w.Byte(0) != 0;
}

std::int64_t LzhNext(const HeaderWindow& w, std::int64_t current) {
  std::int64_t headerSize = IsLzhLevel2(w) ? w.Word(0) : w.Byte(0) + 2;
  return current + headerSize + w.Long(7);
}

constexpr std::uint8_t kLzhFileNameExtension = 1;
constexpr int kLzhExtensionOverhead = 3;  // type byte and the next header's size

MemberName LzhLevel2Name(const HeaderWindow& w) {
  int size = w.Word(24);
  int at = 26;
  // Each step moves forward by at least 3 bytes and stops at the window's end.
  while (size >= kLzhExtensionOverhead && at < w.size) {
    if (w.Byte(at) == kLzhFileNameExtension) {
      return NameAt(w, at + 1, size - kLzhExtensionOverhead);
    }
    int nextSize = w.Word(at + size - 2);
    at += size;
    size = nextSize;
  }
  return MemberName{};
}

MemberName LzhName(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? LzhLevel2Name(w) : NameAt(w, 22, w.Byte(21));
}

MemberDate LzhDate(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? DateOfUnixTime(w.UnsignedLong(15)) : DecodeDateWord(w.Word(17));
}

// --- ZIP ------------------------------------------------------------------
bool ZipHeaderOk(const HeaderWindow& w) {
  return w.Byte(0) == 'P' && w.Byte(1) == 'K' && w.Byte(2) == 3 && w.Byte(3) == 4;
}

std::int64_t ZipNext(const HeaderWindow& w, std::int64_t current) {
  return current + 30 + w.SignedWord(26) + w.SignedWord(28) + w.Long(18);
}

// --- ZOO ------------------------------------------------------------------
bool ZooTagOk(const HeaderWindow& w) {
  return w.Byte(20) == 220 && w.Byte(21) == 167 && w.Byte(22) == 196 && w.Byte(23) == 253;
}

MemberName ZooName(const HeaderWindow& w) {
  if (w.Byte(30) == 1) return MemberName{};  // deleted entry
  int nul = FindNul(w, 38, 13);
  if (nul >= 0) return NameAt(w, 38, nul);
  MemberName name = NameAt(w, 38, kMaxDelivered, 13);
  name.length = -1;
  return name;
}

// --- ARJ ------------------------------------------------------------------
constexpr std::uint8_t kArjMainHeader = 2;
constexpr std::uint8_t kArjUnixHost = 2;

bool ArjIdOk(const HeaderWindow& w) { return w.Byte(0) == 96 && w.Byte(1) == 234; }

// The main header carries no data: its field at offset 16 is a time.
std::int64_t ArjNext(const HeaderWindow& w, std::int64_t current) {
  std::int64_t data = w.Byte(10) == kArjMainHeader ? 0 : w.Long(16);
  return current + w.SignedWord(2) + 10 + data;
}

// The name follows the fixed part, whose size the header gives in byte 4.
MemberName ArjName(const HeaderWindow& w) {
  if (w.Byte(10) > 1) return MemberName{};  // main header, directory, volume label
  int start = 4 + w.Byte(4);
  int nul = FindNul(w, start, 80);
  return NameAt(w, start, nul < 0 ? 0 : nul);
}

MemberDate ArjDate(const HeaderWindow& w) {
  if (w.Byte(7) == kArjUnixHost) return DateOfUnixTime(w.UnsignedLong(12));
  return DecodeDateWord(w.Word(14));
}

}  // namespace

MemberDate DecodeDateWord(std::uint16_t word) {
  return MemberDate{(word >> 5) & 0x0F, word & 0x1F, (word >> 9) + 1980};
}

bool PassesFirstHeaderCheck(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderOk(window);
    case ArchiveType::Lzh: return window.Byte(2) == '-';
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
    case ArchiveType::Arj: return ArjIdOk(window) && window.SignedWord(2) != 0;
    case ArchiveType::None: break;
  }
  return false;
}

std::int64_t NextHeaderOffset(ArchiveType type, const HeaderWindow& window, std::int64_t current) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcNext(window, current);
    case ArchiveType::Lzh: return LzhNext(window, current);
    case ArchiveType::Zip: return ZipNext(window, current);
    case ArchiveType::Zoo: return window.Long(6);
    case ArchiveType::Arj: return ArjNext(window, current);
    case ArchiveType::None: break;
  }
  return current;
}

std::int64_t ZooFirstEntryOffset(const HeaderWindow& archiveHeader) {
  return archiveHeader.Long(24);
}

MemberName MemberNameOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcName(window);
    case ArchiveType::Lzh: return LzhName(window);
    case ArchiveType::Zip: return NameAt(window, 30, window.Byte(26), window.Word(26));
    case ArchiveType::Zoo: return ZooName(window);
    case ArchiveType::Arj: return ArjName(window);
    case ArchiveType::None: break;
  }
  return MemberName{};
}

MemberDate MemberDateOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return DecodeDateWord(window.Word(19));
    case ArchiveType::Lzh: return LzhDate(window);
    case ArchiveType::Zip: return DecodeDateWord(window.Word(12));
    case ArchiveType::Zoo: return DecodeDateWord(window.Word(14));
    case ArchiveType::Arj: return ArjDate(window);
    case ArchiveType::None: break;
  }
  return MemberDate{};
}

MemberSizes MemberSizesOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcSizes(window);
    case ArchiveType::Lzh: return MemberSizes{window.Long(11), window.Long(7)};
    case ArchiveType::Zip: return MemberSizes{window.Long(22), window.Long(18)};
    case ArchiveType::Zoo: return MemberSizes{window.Long(20), window.Long(24)};
    case ArchiveType::Arj: return MemberSizes{window.Long(20), window.Long(16)};
    case ArchiveType::None: break;
  }
  return MemberSizes{};
}

}  // namespace blurby
