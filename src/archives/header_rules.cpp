#include "archives/header_rules.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "archives/header_fields.h"
#include "platform/calendar.h"

namespace blurby {

namespace {

constexpr int kMaxDelivered = 12;

// Where a header's name lies: `length` bytes from `start`, of which at most
// 12 are delivered; `stored` bytes (cut at the window's end) make the whole
// stored name. Unterminated: a ZOO name with no NUL, whose length shows as -1.
struct NameSpan {
  std::int64_t start = 0;
  int length = 0;
  int stored = 0;
  bool unterminated = false;
};

NameSpan NameAt(std::int64_t start, int length) { return NameSpan{start, length, length, false}; }

// `count` bytes from `start` into `text`, the space fill where the window
// ends; `text` keeps its storage.
void WindowText(const HeaderWindow& window, std::int64_t start, std::int64_t count, std::string& text) {
  count = std::max<std::int64_t>(count, 0);
  const std::int64_t inside = start >= 0 ? std::clamp<std::int64_t>(window.size - start, 0, count) : 0;
  text.resize(static_cast<std::size_t>(count));
  char* const out = text.data();
  if (inside > 0) std::memcpy(out, window.bytes.data() + start, static_cast<std::size_t>(inside));
  if (count > inside) std::memset(out + inside, kWindowFill, static_cast<std::size_t>(count - inside));
}

// Index of the first NUL among `span` bytes from `start`, or -1.
int FindNul(const HeaderWindow& window, std::int64_t start, int span) {
  for (int i = 0; i < span; ++i) {
    if (window.Byte(start + i) == 0) return i;
  }
  return -1;
}

std::int64_t Plus(std::int64_t current, std::int64_t header, std::uint64_t data) {
  return current + header + static_cast<std::int64_t>(data);
}

MemberDate DateOfUnixTime(std::uint32_t seconds) {
  platform::CalendarDate date = platform::LocalDateOf(static_cast<std::int64_t>(seconds));
  return MemberDate{date.month, date.day, date.year};
}

// --- ARC and PAK ---------------------------------------------------------
// Its fields: the kArc... table of archives/header_fields.h.

bool ArcHeaderOk(const HeaderWindow& w) {
  return w.Byte(kArcMarker) == kArcMarkerByte && w.Byte(kArcMethod) != 0;
}

bool ArcShort(const HeaderWindow& w) { return w.Byte(kArcMethod) == kArcShortHeaderMethod; }

std::int64_t ArcHeaderLength(const HeaderWindow& w) {
  return ArcShort(w) ? kArcShortHeaderLength : kArcHeaderLength;
}

NameSpan ArcName(const HeaderWindow& w) {
  int nul = FindNul(w, kArcName.at, kArcName.width);
  return NameAt(kArcName.at, nul < 0 ? kMaxDelivered : nul);
}

MemberSizes ArcSizes(const HeaderWindow& w) {
  const std::uint64_t packed = w.UnsignedLong(kArcPacked);
  return MemberSizes{ArcShort(w) ? packed : w.UnsignedLong(kArcSize), packed};
}

// --- LZH ------------------------------------------------------------------
// Its fields: the kLzh... table of archives/header_fields.h.

bool IsLzhLevel2(const HeaderWindow& w) { return w.Byte(kLzhLevel) == 2; }

bool LzhEndOk(const HeaderWindow& w) {
  if (w.ByteOf(kLzhMethod) != '-') return false;
  return IsLzhLevel2(w) ? w.Word(kLzhLevel2HeaderSize) != 0 : w.Byte(kLzhHeaderSize) != 0;
}

std::int64_t LzhHeaderLength(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? w.Word(kLzhLevel2HeaderSize) : w.Byte(kLzhHeaderSize) + 2;
}

NameSpan LzhLevel2Name(const HeaderWindow& w) {
  int size = w.Word(kLzhFirstExtensionSize);
  std::int64_t at = kLzhFirstExtensionSize.at + kLzhFirstExtensionSize.width;
  // Each step moves forward by at least 3 bytes and stops at the window's end.
  while (size >= kLzhExtensionOverhead && at < w.size) {
    if (w.Byte(at) == kLzhFileNameExtension) {
      return NameAt(at + 1, size - kLzhExtensionOverhead);
    }
    int nextSize = w.Word(at + size - 2);
    at += size;
    size = nextSize;
  }
  return NameSpan{};
}

NameSpan LzhName(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? LzhLevel2Name(w) : NameAt(kLzhName.at, w.Byte(kLzhNameLength));
}

MemberDate LzhDate(const HeaderWindow& w) {
  return IsLzhLevel2(w) ? DateOfUnixTime(w.UnsignedLong(kLzhTime))
                        : DecodeDateWord(w.Word(kLzhDate));
}

// --- ZIP ------------------------------------------------------------------
// Its fields: the kZip... table of archives/header_fields.h.

bool ZipSignatureIs(const HeaderWindow& w, std::string_view signature) {
  return w.Holds(kZipSignature, signature);
}

bool ZipHeaderOk(const HeaderWindow& w) { return ZipSignatureIs(w, "PK\x03\x04"); }

// The records that may follow the last member: the central directory, the
// Zip64 end records, the archive extra data record and the end record.
bool ZipDirectoryFollows(const HeaderWindow& w) {
  for (const std::string_view signature :
       {"PK\x01\x02", "PK\x05\x06", "PK\x06\x06", "PK\x06\x07", "PK\x06\x08", "PK\x05\x05"}) {
    if (ZipSignatureIs(w, signature)) return true;
  }
  return false;
}

std::int64_t ZipHeaderLength(const HeaderWindow& w) {
  return kZipFixedPart + w.Word(kZipNameLength) + w.Word(kZipExtraLength);
}

// The sizes of the local header, the Zip64 extra block standing in for the
// ones marked with all ones (original size first, as the block orders them).
MemberSizes ZipSizes(const HeaderWindow& w) {
  const std::uint32_t original = w.UnsignedLong(kZipSize);
  const std::uint32_t packed = w.UnsignedLong(kZipPacked);
  MemberSizes sizes{original, packed};
  if (original != kZip64Marker && packed != kZip64Marker) return sizes;
  const std::int64_t extraStart = kZipFixedPart + w.Word(kZipNameLength);
  const std::int64_t extraEnd = extraStart + w.Word(kZipExtraLength);
  for (std::int64_t at = extraStart; at + kZipBlockHeader <= extraEnd;) {
    const std::uint16_t id = w.Word(kZipBlockId, at);
    const std::int64_t blockEnd = at + kZipBlockHeader + w.Word(kZipBlockSize, at);
    if (id == kZip64ExtraId) {
      std::int64_t field = at + kZipBlockHeader;
      if (original == kZip64Marker && field + 8 <= blockEnd) {
        sizes.original = w.Quad(field);
        field += 8;
      }
      if (packed == kZip64Marker && field + 8 <= blockEnd) sizes.packed = w.Quad(field);
      break;
    }
    at = blockEnd;
  }
  return sizes;
}

// Everything the walk asks of a local header, each field read once.
HeaderLayout ZipLayout(const HeaderWindow& w, std::int64_t current) {
  HeaderLayout layout;
  layout.length = ZipHeaderLength(w);
  layout.sizes = ZipSizes(w);
  layout.next = Plus(current, layout.length, layout.sizes.packed);
  layout.zipSizesUnknown = (w.Word(kZipFlags) & kZipSizesAfterData) != 0 ||
                           layout.sizes.packed == kZip64Marker || layout.sizes.original == kZip64Marker;
  return layout;
}

// --- ZOO ------------------------------------------------------------------
// Its fields: the kZoo... table of archives/header_fields.h.

bool ZooTagOk(const HeaderWindow& w) {
  return w.Holds(kZooTag, kZooTagBytes);
}

NameSpan ZooName(const HeaderWindow& w) {
  if (w.Byte(kZooDeleted) == 1) return NameSpan{};
  int nul = FindNul(w, kZooName.at, kZooName.width);
  if (nul >= 0) return NameAt(kZooName.at, nul);
  return NameSpan{kZooName.at, kMaxDelivered, kZooName.width, true};
}

// --- ARJ ------------------------------------------------------------------
// Its fields: the kArj... table of archives/header_fields.h.

bool ArjIdOk(const HeaderWindow& w) { return w.Holds(kArjId, kArjIdBytes); }

bool ArjEndOk(const HeaderWindow& w) {
  const std::uint16_t basic = w.Word(kArjBasicSize);
  return ArjIdOk(w) && basic != 0 && basic <= kArjBasicSizeLimit;
}

// Basic header, its CRC and every extended header, as far as the window
// shows them: when the window ends inside the chain, the length reaches just
// past the window, so that a longer read shows the rest.
std::int64_t ArjHeaderLength(const HeaderWindow& w) {
  std::int64_t at = kArjIdAndSize + w.Word(kArjBasicSize) + kArjCrcWidth;
  for (;;) {
    if (at + kArjExtendedSizeWidth > w.size) return at + kArjExtendedSizeWidth;
    const std::uint16_t size = w.Word(at);
    at += kArjExtendedSizeWidth;
    if (size == 0) return at;
    at += size + kArjCrcWidth;
    if (at > kMaxHeaderWindow) return at;
  }
}

// The main header carries no data: its field at offset 16 is a time.
std::int64_t ArjNext(const HeaderWindow& w, std::int64_t current) {
  const std::uint64_t data =
      w.Byte(kArjFileType) == kArjMainHeader ? 0 : w.UnsignedLong(kArjPacked);
  return current + ArjHeaderLength(w) + static_cast<std::int64_t>(data);
}

// The name follows the first header and ends with a NUL inside the basic
// header.
NameSpan ArjName(const HeaderWindow& w) {
  if (w.Byte(kArjFileType) > 1) return NameSpan{};  // main header, directory, volume label
  const int start = kArjIdAndSize + w.Byte(kArjFirstHeaderSize);
  const int basicEnd = kArjIdAndSize + std::min<int>(w.Word(kArjBasicSize), kArjBasicSizeLimit);
  const int nul = FindNul(w, start, std::max(0, basicEnd - start));
  return NameAt(start, nul < 0 ? 0 : nul);
}

MemberDate ArjDate(const HeaderWindow& w) {
  if (w.Byte(kArjHost) == kArjUnixHost) return DateOfUnixTime(w.UnsignedLong(kArjTime));
  return DecodeDateWord(w.Word(kArjDate));
}

}  // namespace

MemberDate DecodeDateWord(std::uint16_t word) {
  return MemberDate{(word >> 5) & 0x0F, word & 0x1F, (word >> 9) + 1980};
}

bool PassesFirstHeaderCheck(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderOk(window);
    case ArchiveType::Lzh: return window.ByteOf(kLzhMethod) == '-';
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
      return window.Byte(kArcMarker) == kArcMarkerByte && window.Byte(kArcMethod) == 0;
    case ArchiveType::Lzh: return window.size >= 1 && window.Byte(kLzhHeaderSize) == 0;
    case ArchiveType::Zip: return ZipDirectoryFollows(window);
    case ArchiveType::Zoo: return false;  // its chain ends with a next offset of 0
    case ArchiveType::Arj:
      return ArjIdOk(window) && window.size >= 4 && window.Word(kArjBasicSize) == 0;
    case ArchiveType::None: break;
  }
  return false;
}

std::int64_t HeaderLength(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderLength(window);
    case ArchiveType::Lzh: return LzhHeaderLength(window);
    case ArchiveType::Zip: return ZipHeaderLength(window);
    case ArchiveType::Zoo: return kZooName.at + kZooName.width;  // the fields the walk uses
    case ArchiveType::Arj: return ArjHeaderLength(window);
    case ArchiveType::None: break;
  }
  return kHeaderWindowSize;
}

std::int64_t NextHeaderOffset(ArchiveType type, const HeaderWindow& window, std::int64_t current) {
  switch (type) {
    case ArchiveType::ArcPak:
      return Plus(current, ArcHeaderLength(window), window.UnsignedLong(kArcPacked));
    case ArchiveType::Lzh:
      return Plus(current, LzhHeaderLength(window), window.UnsignedLong(kLzhPacked));
    case ArchiveType::Zip: return ZipLayout(window, current).next;
    case ArchiveType::Zoo: return window.UnsignedLong(kZooNext);
    case ArchiveType::Arj: return ArjNext(window, current);
    case ArchiveType::None: break;
  }
  return current;
}

std::int64_t ZooFirstEntryOffset(const HeaderWindow& archiveHeader) {
  return archiveHeader.UnsignedLong(kZooFirstEntry);
}

bool ZipLocalSizesUnknown(const HeaderWindow& window) { return ZipLayout(window, 0).zipSizesUnknown; }

namespace {

NameSpan NameSpanOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcName(window);
    case ArchiveType::Lzh: return LzhName(window);
    case ArchiveType::Zip: return NameAt(kZipFixedPart, window.Word(kZipNameLength));
    case ArchiveType::Zoo: return ZooName(window);
    case ArchiveType::Arj: return ArjName(window);
    case ArchiveType::None: break;
  }
  return NameSpan{};
}

}  // namespace

MemberName MemberNameOf(ArchiveType type, const HeaderWindow& window) {
  MemberName name;
  ReadMemberName(type, window, name);
  return name;
}

void ReadMemberName(ArchiveType type, const HeaderWindow& window, MemberName& name) {
  const NameSpan span = NameSpanOf(type, window);
  name.length = span.unterminated ? -1 : span.length;
  const int delivered = std::clamp(span.length, 0, kMaxDelivered);
  WindowText(window, span.start,
             std::clamp<std::int64_t>(span.stored, 0, std::max<std::int64_t>(0, window.size - span.start)),
             name.stored);
  // A stored name of the delivered length lies wholly inside the window: it
  // is the delivered name too (most names).
  if (name.stored.size() == static_cast<std::size_t>(delivered)) {
    name.text = name.stored;
  } else {
    WindowText(window, span.start, delivered, name.text);
  }
}

MemberDate MemberDateOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return DecodeDateWord(window.Word(kArcDate));
    case ArchiveType::Lzh: return LzhDate(window);
    case ArchiveType::Zip: return DecodeDateWord(window.Word(kZipDate));
    case ArchiveType::Zoo: return DecodeDateWord(window.Word(kZooDate));
    case ArchiveType::Arj: return ArjDate(window);
    case ArchiveType::None: break;
  }
  return MemberDate{};
}

MemberSizes MemberSizesOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcSizes(window);
    case ArchiveType::Lzh:
      return MemberSizes{window.UnsignedLong(kLzhSize), window.UnsignedLong(kLzhPacked)};
    case ArchiveType::Zip: return ZipSizes(window);
    case ArchiveType::Zoo:
      return MemberSizes{window.UnsignedLong(kZooSize), window.UnsignedLong(kZooPacked)};
    case ArchiveType::Arj:
      return MemberSizes{window.UnsignedLong(kArjSize), window.UnsignedLong(kArjPacked)};
    case ArchiveType::None: break;
  }
  return MemberSizes{};
}

std::uint32_t MemberCrcOf(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::Zip: return window.UnsignedLong(kZipCrc);
    case ArchiveType::Arj: return window.UnsignedLong(kArjCrc);
    case ArchiveType::ArcPak:
    case ArchiveType::Lzh:
    case ArchiveType::Zoo:
    case ArchiveType::None: break;
  }
  return 0;
}

HeaderLayout HeaderLayoutOf(ArchiveType type, const HeaderWindow& window, std::int64_t current) {
  if (type == ArchiveType::Zip) return ZipLayout(window, current);
  return HeaderLayout{HeaderLength(type, window), NextHeaderOffset(type, window, current),
                      MemberSizesOf(type, window), false};
}

}  // namespace blurby
