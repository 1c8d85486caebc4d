#include "archives/header_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "archives/header_fields.h"
#include "platform/calendar.h"
#include "platform/cp437.h"
#include "services/ascii_text.h"
#include "services/crc16.h"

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
  // LZH levels 2 and 3: the directory that goes before the name, its parts
  // joined by the separator byte; length 0 when there is none.
  std::int64_t directoryStart = 0;
  int directoryLength = 0;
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

bool IsUtf8(std::string_view text) {
  if (IsAsciiText(text)) return true;  // nearly every name
  for (std::size_t pos = 0; pos < text.size();)
    if (!platform::DecodeUtf8(text, pos)) return false;
  return true;
}

// A name from a host that is not DOS: UTF-8 when it is valid UTF-8, its
// bytes as code page 437 glyphs when not.
NameEncoding Utf8UnlessNot(std::string_view stored) {
  return IsUtf8(stored) ? NameEncoding::Utf8 : NameEncoding::Cp437;
}

MemberDate LocalDateOfUnixTime(std::uint32_t seconds) {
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
// Its fields: the kLzh... table of archives/header_fields.h. Levels 0 and 1
// have a base header of a 1-byte size, checked by a sum; levels 2 and 3
// give the whole header's length (16 or 32 bits) and hold the name in
// extensions, which may carry a CRC-16 of the whole header.

int LzhLevel(const HeaderWindow& w) { return w.Byte(kLzhLevel); }
bool IsLzhLevel2(const HeaderWindow& w) { return LzhLevel(w) == 2; }
bool IsLzhLevel3(const HeaderWindow& w) { return LzhLevel(w) == 3; }
// Levels 2 and 3: the header's length is the whole header's, the extensions
// lie inside it.
bool LzhHasExtendedHeader(const HeaderWindow& w) { return IsLzhLevel2(w) || IsLzhLevel3(w); }

bool LzhEndOk(const HeaderWindow& w) {
  if (w.ByteOf(kLzhMethod) != '-') return false;
  if (IsLzhLevel3(w)) return w.Word(kLzhWordSize) == kLzhLevel3WordSize;
  return IsLzhLevel2(w) ? w.Word(kLzhLevel2HeaderSize) != 0 : w.Byte(kLzhHeaderSize) != 0;
}

std::int64_t LzhHeaderLength(const HeaderWindow& w) {
  if (IsLzhLevel3(w)) return w.UnsignedLong(kLzhLevel3HeaderLength);
  return IsLzhLevel2(w) ? w.Word(kLzhLevel2HeaderSize) : w.Byte(kLzhHeaderSize) + 2;
}

// Calls visit(at, size) for each extension of a level 2 or 3 header, `at`
// its type byte, until visit returns false. Each step moves forward by at
// least the extension's overhead and stops at the header's or the window's
// end, whichever comes first.
template <typename Visit>
void ForEachLzhExtension(const HeaderWindow& w, std::int64_t length, Visit visit) {
  const bool wide = IsLzhLevel3(w);
  const HeaderField& first = wide ? kLzhLevel3FirstExtensionSize : kLzhFirstExtensionSize;
  const int sizeWidth = first.width;
  const int overhead = wide ? kLzhLevel3ExtensionOverhead : kLzhExtensionOverhead;
  const std::int64_t end = std::min<std::int64_t>(w.size, length);
  std::int64_t size = wide ? std::int64_t{w.UnsignedLong(first)} : std::int64_t{w.Word(first)};
  std::int64_t at = first.at + sizeWidth;
  while (size >= overhead && at < end) {
    if (!visit(at, size)) return;
    const std::int64_t sizeAt = at + size - sizeWidth;
    const std::int64_t nextSize = wide ? std::int64_t{w.UnsignedLong(sizeAt)} : std::int64_t{w.Word(sizeAt)};
    at += size;
    size = nextSize;
  }
}

int LzhExtensionOverhead(const HeaderWindow& w) {
  return IsLzhLevel3(w) ? kLzhLevel3ExtensionOverhead : kLzhExtensionOverhead;
}

// Levels 0 and 1: the sum of the base header's bytes after the check, all of
// which the window holds (`length` is the header's).
bool LzhSumOk(const HeaderWindow& w, std::int64_t length) {
  const std::uint8_t* const bytes = w.bytes.data();
  unsigned sum = 0;
  for (std::int64_t at = kLzhCheck.at + kLzhCheck.width; at < length; ++at) sum += bytes[at];
  return static_cast<std::uint8_t>(sum) == w.Byte(kLzhCheck);
}

// Levels 2 and 3: the common extension's CRC-16 over the whole header, its
// own two bytes read as 0. A header without one has nothing to check.
constexpr std::size_t kShortHeader = 256;
bool LzhHeaderCrcOk(const HeaderWindow& w, std::int64_t length) {
  std::int64_t common = -1;
  bool tooShort = false;
  const int overhead = LzhExtensionOverhead(w);
  ForEachLzhExtension(w, length, [&](std::int64_t at, std::int64_t size) {
    if (w.Byte(kLzhExtensionType, at) != kLzhCommonExtension) return true;
    tooShort = size < overhead + kLzhHeaderCrc.width;
    common = at;
    return false;
  });
  if (common < 0) return true;
  const std::int64_t crcEnd = common + kLzhHeaderCrc.at + kLzhHeaderCrc.width;
  // No room for the CRC, a CRC past the header's end, or a header cut short.
  if (tooShort || crcEnd > length || length > w.size) return false;
  const std::string_view header(reinterpret_cast<const char*>(w.bytes.data()),
                                static_cast<std::size_t>(length));
  const auto crcAt = static_cast<std::size_t>(common + kLzhHeaderCrc.at);
  const auto crcWidth = static_cast<std::size_t>(kLzhHeaderCrc.width);
  std::uint16_t crc = 0;
  if (header.size() <= kShortHeader) {
    // Most headers: one pass over a copy with the CRC's bytes as 0.
    std::array<char, kShortHeader> copy;
    std::memcpy(copy.data(), header.data(), header.size());
    std::memset(copy.data() + crcAt, 0, crcWidth);
    crc = Crc16(std::string_view(copy.data(), header.size()));
  } else {
    crc = Crc16(header.substr(0, crcAt));
    crc = Crc16(std::string_view("\0\0", crcWidth), crc);
    crc = Crc16(header.substr(crcAt + crcWidth), crc);
  }
  return crc == w.Word(kLzhHeaderCrc, common);
}

// The check the header's level carries. A header the window holds only part
// of (the file ends inside it) is not checked here: the walk tells a cut
// header by its length.
bool LzhCheckOk(const HeaderWindow& w) {
  const std::int64_t length = LzhHeaderLength(w);
  if (IsLzhLevel3(w) && (w.Word(kLzhWordSize) != kLzhLevel3WordSize || length < kLzhLevel3BaseLength))
    return false;
  if (w.size < length) return true;
  return LzhHasExtendedHeader(w) ? LzhHeaderCrcOk(w, length) : LzhSumOk(w, length);
}

// Levels 2 and 3: the name from its extension, after the directory's when
// there is one (whose parts the separator byte joins).
NameSpan LzhExtendedName(const HeaderWindow& w) {
  NameSpan name;
  NameSpan directory;
  const int overhead = LzhExtensionOverhead(w);
  ForEachLzhExtension(w, LzhHeaderLength(w), [&](std::int64_t at, std::int64_t size) {
    const std::uint8_t type = w.Byte(kLzhExtensionType, at);
    const int length = static_cast<int>(std::min<std::int64_t>(size - overhead, kMaxHeaderWindow));
    if (type == kLzhFileNameExtension && name.length == 0) name = NameAt(at + 1, length);
    if (type == kLzhDirectoryExtension && directory.length == 0) directory = NameAt(at + 1, length);
    return true;
  });
  if (name.length > 0 && directory.length > 0) {
    name.directoryStart = directory.start;
    name.directoryLength = directory.length;
  }
  return name;
}

NameSpan LzhName(const HeaderWindow& w) {
  if (w.Holds(kLzhMethod, kLzhStubMethod)) return NameSpan{};  // a self-extractor's code
  return LzhHasExtendedHeader(w) ? LzhExtendedName(w) : NameAt(kLzhName.at, w.Byte(kLzhNameLength));
}

MemberDate LzhDate(const HeaderWindow& w) {
  return LzhHasExtendedHeader(w) ? LocalDateOfUnixTime(w.UnsignedLong(kLzhTime))
                                 : DecodeDateWord(w.Word(kLzhDate));
}

// By the OS id that wrote the header; level 0 carries none: DOS wrote it.
NameEncoding LzhNameEncoding(const HeaderWindow& w, std::string_view stored) {
  std::uint8_t os = 0;
  if (LzhLevel(w) == 1) {
    os = w.Byte(kLzhLevel1OsId, w.Byte(kLzhNameLength));
  } else if (LzhHasExtendedHeader(w)) {
    os = w.Byte(kLzhOsId);
  } else {
    return NameEncoding::Cp437;
  }
  return os == kLzhMsDos ? NameEncoding::Cp437 : Utf8UnlessNot(stored);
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
// ones marked with all ones.
MemberSizes ZipSizes(const HeaderWindow& w) {
  Zip64Values values{w.UnsignedLong(kZipSize), w.UnsignedLong(kZipPacked), 0};
  if (values.original != kZip64Marker && values.packed != kZip64Marker) {
    return MemberSizes{values.original, values.packed};
  }
  const std::int64_t extraStart = kZipFixedPart + w.Word(kZipNameLength);
  ApplyZip64Extra(w.View(), extraStart, extraStart + w.Word(kZipExtraLength), values);
  return MemberSizes{values.original, values.packed};
}

// Everything the walk asks of a local header, each field read once.
HeaderLayout ZipLayout(const HeaderWindow& w, std::int64_t current) {
  HeaderLayout layout;
  layout.length = ZipHeaderLength(w);
  layout.sizes = ZipSizes(w);
  // A Zip64 size can reach past any file offset: such a header leads nowhere.
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  const bool fits = current >= 0 && current <= kLast - layout.length &&
                    layout.sizes.packed <= static_cast<std::uint64_t>(kLast - current - layout.length);
  layout.next = fits ? Plus(current, layout.length, layout.sizes.packed) : current;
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

// ARJ has no flag for UTF-8: DOS wrote code page 437, other hosts what
// their system uses.
NameEncoding ArjNameEncoding(const HeaderWindow& w, std::string_view stored) {
  return w.Byte(kArjHost) == kArjMsDosHost ? NameEncoding::Cp437 : Utf8UnlessNot(stored);
}

MemberDate ArjDate(const HeaderWindow& w) {
  if (w.Byte(kArjHost) == kArjUnixHost) return LocalDateOfUnixTime(w.UnsignedLong(kArjTime));
  return DecodeDateWord(w.Word(kArjDate));
}

}  // namespace

MemberDate DecodeDateWord(std::uint16_t word) {
  return MemberDate{(word >> 5) & 0x0F, word & 0x1F, (word >> 9) + 1980};
}

bool PassesFirstHeaderCheck(ArchiveType type, const HeaderWindow& window) {
  switch (type) {
    case ArchiveType::ArcPak: return ArcHeaderOk(window);
    case ArchiveType::Lzh: return window.ByteOf(kLzhMethod) == '-' && LzhCheckOk(window);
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
    case ArchiveType::Lzh: return LzhEndOk(window) && LzhCheckOk(window);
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

bool FindZipExtraBlock(const HeaderView& window, std::int64_t start, std::int64_t end, std::uint16_t id,
                       std::int64_t& dataStart, std::int64_t& dataEnd) {
  end = std::min<std::int64_t>(end, window.size);
  for (std::int64_t at = start; at >= 0 && at + kZipBlockHeader <= end;) {
    const std::int64_t blockEnd = at + kZipBlockHeader + window.Word(kZipBlockSize, at);
    if (window.Word(kZipBlockId, at) == id) {
      dataStart = at + kZipBlockHeader;
      dataEnd = std::min(blockEnd, end);
      return true;
    }
    at = blockEnd;
  }
  return false;
}

bool ZipLocalNameIs(const HeaderWindow& window, std::string_view name) {
  if (window.Word(kZipNameLength) != name.size()) return false;
  const std::int64_t at = kZipFixedPart;
  if (window.size < at + static_cast<std::int64_t>(name.size())) return false;
  return name.empty() || std::memcmp(window.bytes.data() + at, name.data(), name.size()) == 0;
}

bool ApplyZip64Extra(const HeaderView& window, std::int64_t start, std::int64_t end, Zip64Values& values) {
  std::int64_t at = 0;
  std::int64_t blockEnd = 0;
  if (!FindZipExtraBlock(window, start, end, kZip64ExtraId, at, blockEnd)) return true;
  const auto take = [&](std::uint64_t& value, const HeaderField& field) {
    if (value != kZip64Marker) return true;
    if (at + kZip64ValueWidth > blockEnd) return false;
    value = window.Quad(field, at);
    at += kZip64ValueWidth;
    return true;
  };
  return take(values.original, kZip64ExtraOriginal) && take(values.packed, kZip64ExtraPacked) &&
         take(values.localOffset, kZip64ExtraLocalOffset);
}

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

// `count` bytes from `start` as far as the window holds them, appended.
void AppendWindowText(const HeaderWindow& window, std::int64_t start, std::int64_t count,
                      std::string& text) {
  const std::int64_t inside =
      std::clamp<std::int64_t>(window.size - start, 0, std::max<std::int64_t>(count, 0));
  if (inside > 0) {
    text.append(reinterpret_cast<const char*>(window.bytes.data() + start), static_cast<std::size_t>(inside));
  }
}

// An LZH name after its directory: the directory's separators as '/', one
// between it and the name.
void ReadDirectoryAndName(const HeaderWindow& window, const NameSpan& span, MemberName& name) {
  name.stored.clear();
  AppendWindowText(window, span.directoryStart, span.directoryLength, name.stored);
  for (char& c : name.stored)
    if (static_cast<std::uint8_t>(c) == kLzhDirectorySeparator) c = '/';
  if (!name.stored.empty() && name.stored.back() != '/') name.stored += '/';
  const std::size_t nameAt = name.stored.size();
  AppendWindowText(window, span.start, span.length, name.stored);
  // The whole length, also where the window cut the name short.
  name.length = static_cast<int>(nameAt) + span.length;
  name.text.assign(name.stored, 0, std::min<std::size_t>(name.stored.size(), kMaxDelivered));
}

NameEncoding NameEncodingOf(ArchiveType type, const HeaderWindow& window, std::string_view stored) {
  switch (type) {
    case ArchiveType::Lzh: return LzhNameEncoding(window, stored);
    case ArchiveType::Arj: return ArjNameEncoding(window, stored);
    case ArchiveType::ArcPak:
    case ArchiveType::Zip:
    case ArchiveType::Zoo:
    case ArchiveType::None: break;
  }
  return NameEncoding::Utf8WhenValid;
}

}  // namespace

MemberName MemberNameOf(ArchiveType type, const HeaderWindow& window) {
  MemberName name;
  ReadMemberName(type, window, name);
  return name;
}

void ReadMemberName(ArchiveType type, const HeaderWindow& window, MemberName& name) {
  const NameSpan span = NameSpanOf(type, window);
  if (span.directoryLength > 0) {
    ReadDirectoryAndName(window, span, name);
  } else {
    name.length = span.unterminated ? -1 : span.length;
    const int delivered = std::clamp(span.length, 0, kMaxDelivered);
    WindowText(window, span.start,
               std::clamp<std::int64_t>(span.stored, 0, std::max<std::int64_t>(0, window.size - span.start)),
               name.stored);
    // A stored name of the delivered length lies wholly inside the window: it
    // is the delivered name too (most names).
    if (name.stored.size() == static_cast<std::size_t>(delivered)) {
      // One copy into the storage the text keeps (the names of one archive
      // are mostly of one length).
      name.text.resize(name.stored.size());
      if (!name.stored.empty()) std::memcpy(name.text.data(), name.stored.data(), name.stored.size());
    } else {
      WindowText(window, span.start, delivered, name.text);
    }
  }
  name.encoding = NameEncodingOf(type, window, name.stored);
}

MemberDate DateOfUnixTime(std::uint32_t seconds) { return LocalDateOfUnixTime(seconds); }

bool MemberUnixTimeOf(ArchiveType type, const HeaderWindow& window, std::uint32_t& seconds) {
  if (type == ArchiveType::Lzh && LzhHasExtendedHeader(window)) {
    seconds = window.UnsignedLong(kLzhTime);
    return true;
  }
  if (type == ArchiveType::Arj && window.Byte(kArjHost) == kArjUnixHost) {
    seconds = window.UnsignedLong(kArjTime);
    return true;
  }
  return false;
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
