#include "archives/zip_directory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "archives/header_fields.h"
#include "archives/header_rules.h"
#include "archives/header_window.h"
#include "services/crc32.h"

namespace blurby {

namespace {

constexpr std::uint64_t kLastOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The largest end of file that can hold the end record with a comment and
// the Zip64 locator before it.
constexpr std::uint64_t kLongestTail = kZipLocatorLength + kZipEndLength + 65535;
// Most archives have no comment: a first, small read at the end suffices.
constexpr std::uint64_t kShortTail = 1024;
// Directory records are read in runs of this size (more than the longest
// record, so every run holds at least one whole one).
constexpr std::size_t kDirectoryRun = 256 * 1024;
// Local headers no further apart than this are read in one run when checked.
constexpr std::uint64_t kCloseLocalHeaders = 4 * 1024;
// What may follow the last central record up to the end record: the Zip64
// end record (with extensible data no writer fills), its locator and a
// digital signature. Longer, and no whole end record follows.
constexpr std::size_t kLongestTrail = 64 * 1024 + kZip64EndLength + kZipLocatorLength + kZipEndLength;

// `bytes` into `text`, which keeps its storage: the names of one archive
// are mostly of one length, so this is mostly one copy.
void AssignBytes(std::string& text, std::string_view bytes) {
  text.resize(bytes.size());
  if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
}

bool AddChecked(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  if (a > std::numeric_limits<std::uint64_t>::max() - b) return false;
  sum = a + b;
  return true;
}

// The window over the bytes from `at`: `count` of them, fewer where `bytes`
// end; `window` keeps its storage.
void WindowOver(std::string_view bytes, std::size_t at, std::size_t count, HeaderWindow& window) {
  window.Assign(at <= bytes.size() ? bytes.substr(at, count) : std::string_view{});
}

// `count` bytes at file offset `offset`; fewer at the end of the file.
std::string ReadAt(const platform::ReadOnlyFile& file, std::uint64_t offset, std::size_t count) {
  if (offset >= kLastOffset || count == 0) return {};
  std::string bytes(count, '\0');
  const platform::ReadResult read = file.ReadAt(offset, bytes.data(), count);
  bytes.resize(read.error != 0 ? 0 : read.bytes);
  return bytes;
}

bool FindEnd(const platform::ReadOnlyFile& file, std::uint64_t length, std::uint64_t tailLength, ZipEndRecord& end) {
  const std::uint64_t take = std::min(length, tailLength);
  const std::string tail = ReadAt(file, length - take, static_cast<std::size_t>(take));
  return FindZipEndRecord(tail, length - take, end);
}

// The length of the central record that `window` starts with, name, extra
// field and comment included.
std::size_t CentralRecordLength(const HeaderView& window) {
  return static_cast<std::size_t>(kZipCentralFixedPart) + window.Word(kZipCentralNameLength) +
         window.Word(kZipCentralExtraLength) + window.Word(kZipCentralCommentLength);
}

// Bytes of the whole central records at the start of `bytes`.
std::size_t CentralRecordsLength(std::string_view bytes) {
  HeaderWindow window;
  std::size_t at = 0;
  for (;;) {
    WindowOver(bytes, at, kZipCentralFixedPart, window);
    if (window.size < kZipCentralFixedPart || !window.Holds(kZipCentralSignature, "PK\x01\x02")) return at;
    const std::size_t length = CentralRecordLength(window.View());
    if (length > bytes.size() - at) return at;
    at += length;
  }
}

// Whether `bytes`, what follows the last central record, hold the records
// that end a ZIP up to a whole end record.
bool TrailIsWhole(std::string_view bytes) {
  HeaderWindow window;
  std::uint64_t at = 0;
  while (at < bytes.size()) {
    WindowOver(bytes, static_cast<std::size_t>(at), kZip64EndLength, window);
    std::uint64_t length = 0;
    if (window.Holds(kZipEndSignature, "PK\x05\x06")) {
      return window.size >= kZipEndLength;
    } else if (window.Holds(kZip64EndSignature, "PK\x06\x06")) {
      if (window.size < kZip64EndLength ||
          !AddChecked(window.Quad(kZip64EndRecordSize), kZip64EndSizeCounted, length))
        return false;
    } else if (window.Holds(kZipLocatorSignature, "PK\x06\x07")) {
      length = kZipLocatorLength;
    } else if (window.Holds(kZipSignatureRecordSignature, "PK\x05\x05")) {
      length = kZipSignatureRecordFixedPart + static_cast<std::uint64_t>(window.Word(kZipSignatureRecordSize));
    } else {
      return false;
    }
    if (!AddChecked(at, length, at)) return false;
  }
  return false;
}

}  // namespace

bool FindZipEndRecord(std::string_view tail, std::uint64_t tailStart, ZipEndRecord& end) {
  if (tail.size() < static_cast<std::size_t>(kZipEndLength)) return false;
  // The record whose comment reaches the end of the file is the one; a
  // signature inside a comment is not. Without such a record, the last.
  HeaderWindow window;
  std::size_t chosen = std::string_view::npos;
  for (std::size_t at = tail.size() - kZipEndLength + 1; at-- > 0;) {
    at = tail.rfind("PK\x05\x06", at);
    if (at == std::string_view::npos) break;
    if (chosen == std::string_view::npos) chosen = at;
    WindowOver(tail, at, kZipEndLength, window);
    if (at + kZipEndLength + window.Word(kZipEndCommentLength) == tail.size()) {
      chosen = at;
      break;
    }
  }
  if (chosen == std::string_view::npos) return false;
  WindowOver(tail, chosen, kZipEndLength, window);
  end = ZipEndRecord{};
  end.recordAt = tailStart + chosen;
  end.disk = window.Word(kZipEndDisk);
  end.directoryDisk = window.Word(kZipEndDirectoryDisk);
  end.entries = window.Word(kZipEndEntries);
  end.spanned = window.Word(kZipEndEntriesHere) != end.entries;
  end.directorySize = window.UnsignedLong(kZipEndDirectorySize);
  end.directoryStart = window.UnsignedLong(kZipEndDirectoryOffset);
  end.directoryEnd = end.recordAt;
  if (chosen >= static_cast<std::size_t>(kZipLocatorLength)) {
    WindowOver(tail, chosen - kZipLocatorLength, kZipLocatorLength, window);
    if (window.Holds(kZipLocatorSignature, "PK\x06\x07")) {
      end.needsZip64 = true;
      end.locatorAt = end.recordAt - kZipLocatorLength;
      end.zip64RecordAt = window.Quad(kZipLocatorRecordOffset);
      end.spanned = end.spanned || window.UnsignedLong(kZipLocatorDisks) > 1;
    }
  }
  return true;
}

std::uint64_t Zip64RecordBeforeLocator(const ZipEndRecord& end) {
  return end.locatorAt >= static_cast<std::uint64_t>(kZip64EndLength) ? end.locatorAt - kZip64EndLength : 0;
}

bool ApplyZip64EndRecord(std::string_view record, std::uint64_t at, ZipEndRecord& end) {
  const HeaderWindow window = HeaderWindow::From(record.substr(0, kZip64EndLength));
  if (window.size < kZip64EndLength || !window.Holds(kZip64EndSignature, "PK\x06\x06")) return false;
  end.disk = window.UnsignedLong(kZip64EndDisk);
  end.directoryDisk = window.UnsignedLong(kZip64EndDirectoryDisk);
  end.entries = window.Quad(kZip64EndEntries);
  end.spanned = end.spanned || window.Quad(kZip64EndEntriesHere) != end.entries;
  end.directorySize = window.Quad(kZip64EndDirectorySize);
  end.directoryStart = window.Quad(kZip64EndDirectoryOffset);
  end.directoryEnd = at;
  return true;
}

bool LocateZipDirectory(const ZipEndRecord& end, std::uint64_t& start, std::uint64_t& leading) {
  if (end.directorySize > end.directoryEnd) return false;
  start = end.directoryEnd - end.directorySize;
  if (end.directoryStart > start) return false;
  leading = start - end.directoryStart;
  return true;
}

NameEncoding ZipNameEncoding(std::uint16_t flags, std::uint8_t madeByVersion, std::uint8_t host,
                             bool unicodePath) {
  constexpr std::uint8_t kMsDos = 0, kOs2Hpfs = 6, kNtfs = 11;
  if ((flags & kZipUtf8Name) != 0 || unicodePath) return NameEncoding::Utf8;
  switch (host) {
    case kMsDos:
      // These writers kept the Windows code page's names.
      if (madeByVersion == 25 || madeByVersion == 26 || madeByVersion == 40) return NameEncoding::Utf8WhenValid;
      return NameEncoding::Cp437;
    case kOs2Hpfs: return NameEncoding::Cp437;
    case kNtfs: return madeByVersion == 50 ? NameEncoding::Cp437 : NameEncoding::Utf8WhenValid;
    default: return NameEncoding::Utf8WhenValid;
  }
}

ZipRecordRead ParseZipRecord(std::string_view bytes, std::uint64_t leading, ZipRecordView& record,
                             std::size_t& length) {
  if (bytes.size() < static_cast<std::size_t>(kZipCentralFixedPart)) {
    return bytes.size() < 4 || bytes.starts_with("PK\x01\x02") ? ZipRecordRead::Cut : ZipRecordRead::NoRecord;
  }
  // The record is read where it lies: a view of the bytes, no copy.
  const HeaderView fixed(bytes.substr(0, kZipCentralFixedPart));
  if (!fixed.Holds(kZipCentralSignature, "PK\x01\x02")) return ZipRecordRead::NoRecord;
  length = CentralRecordLength(fixed);
  if (length > bytes.size()) return ZipRecordRead::Cut;
  const HeaderView w(bytes.substr(0, length));
  const std::int64_t nameLength = w.Word(kZipCentralNameLength);
  const std::int64_t extraStart = kZipCentralFixedPart + nameLength;
  const std::int64_t extraEnd = extraStart + w.Word(kZipCentralExtraLength);
  // Longer than any header: its values cannot be trusted.
  if (extraEnd > w.size) return ZipRecordRead::Damaged;
  Zip64Values values{w.UnsignedLong(kZipCentralSize), w.UnsignedLong(kZipCentralPacked),
                     w.UnsignedLong(kZipCentralLocalOffset)};
  std::uint64_t localHeader = 0;
  // Only a value marked with all ones is looked for in the Zip64 block.
  const bool marked = values.original == kZip64Marker || values.packed == kZip64Marker ||
                      values.localOffset == kZip64Marker;
  if ((marked && !ApplyZip64Extra(w, extraStart, extraEnd, values)) ||
      !AddChecked(values.localOffset, leading, localHeader) || localHeader > kLastOffset) {
    return ZipRecordRead::Damaged;
  }
  record.localHeader = static_cast<std::int64_t>(localHeader);
  record.packed = values.packed;
  record.original = values.original;
  record.crc = w.UnsignedLong(kZipCentralCrc);
  record.flags = w.Word(kZipCentralFlags);
  record.method = w.Word(kZipCentralMethod);
  record.madeByVersion = w.Byte(kZipCentralMadeByVersion);
  record.host = w.Byte(kZipCentralHost);
  record.time = w.Word(kZipCentralTime);
  record.date = w.Word(kZipCentralDate);
  record.name = w.Bytes(kZipCentralFixedPart, nameLength);
  record.unicodeName = {};
  record.hasUnicodeName = false;
  std::int64_t pathStart = 0;
  std::int64_t pathEnd = 0;
  if (extraEnd > extraStart &&
      FindZipExtraBlock(w, extraStart, extraEnd, kZipUnicodePathId, pathStart, pathEnd) &&
      pathEnd > pathStart + kZipUnicodePathName.at &&
      w.Byte(kZipUnicodePathVersion, pathStart) == kZipUnicodePathVersion1 &&
      w.UnsignedLong(kZipUnicodePathCrc, pathStart) == Crc32(record.name)) {
    const std::int64_t nameAt = pathStart + kZipUnicodePathName.at;
    record.unicodeName = w.Bytes(nameAt, pathEnd - nameAt);
    record.hasUnicodeName = true;
  }
  record.encoding = ZipNameEncoding(record.flags, record.madeByVersion, record.host, record.hasUnicodeName);
  return ZipRecordRead::Record;
}

void ZipDirectoryMember::Take(const ZipRecordView& record) {
  static_cast<ZipRecordValues&>(*this) = record;
  AssignBytes(name, record.name);
  AssignBytes(unicodeName, record.unicodeName);
}

ZipRecordsRead ParseZipDirectory(std::string_view bytes, std::uint64_t leading,
                                 std::vector<ZipDirectoryMember>& members) {
  ZipRecordsRead read;
  ZipRecordView view;
  for (;;) {
    std::size_t length = 0;
    const ZipRecordRead record = ParseZipRecord(bytes.substr(read.used), leading, view, length);
    if (record == ZipRecordRead::Damaged) read.damaged = true;
    if (record != ZipRecordRead::Record) break;
    members.emplace_back().Take(view);
    read.used += length;
  }
  return read;
}

bool ZipDirectoryIsWhole(std::string_view bytes) {
  return TrailIsWhole(bytes.substr(CentralRecordsLength(bytes)));
}

void IndexZipDirectory(ZipDirectory& directory) {
  std::vector<ZipDirectoryMember>& members = directory.members;
  std::vector<std::uint32_t>& order = directory.directoryOrder;
  order.resize(members.size());
  std::iota(order.begin(), order.end(), 0u);
  // Most directories list their members in the order of their local headers.
  const auto before = [](const ZipDirectoryMember& a, const ZipDirectoryMember& b) {
    return a.localHeader < b.localHeader;
  };
  if (std::is_sorted(members.begin(), members.end(), before)) return;
  std::vector<std::uint32_t> sorted(members.size());
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return before(members[a], members[b]); });
  std::vector<ZipDirectoryMember> byOffset;
  byOffset.reserve(members.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    byOffset.push_back(std::move(members[sorted[i]]));
    order[sorted[i]] = static_cast<std::uint32_t>(i);
  }
  members = std::move(byOffset);
}

ZipDirectoryPlace FindZipDirectory(const platform::ReadOnlyFile& file) {
  ZipDirectoryPlace place;
  const platform::LengthResult fileLength = file.Length();
  const std::uint64_t length = fileLength.error != 0 ? 0 : fileLength.length;
  ZipEndRecord end;
  bool found = length > 0 && (FindEnd(file, length, kShortTail, end) ||
                              (length > kShortTail && FindEnd(file, length, kLongestTail, end)));
  if (found && end.needsZip64) {
    // Just before the locator, where leading bytes do not move it; else
    // where the locator says (a record with extensible data).
    const std::uint64_t before = Zip64RecordBeforeLocator(end);
    ZipEndRecord zip64 = end;
    if (ApplyZip64EndRecord(ReadAt(file, before, kZip64EndLength), before, zip64) ||
        ApplyZip64EndRecord(ReadAt(file, end.zip64RecordAt, kZip64EndLength), end.zip64RecordAt, zip64)) {
      end = zip64;
    } else if (end.entries == kZip16Marker || end.directorySize == kZip64Marker ||
               end.directoryStart == kZip64Marker) {
      found = false;  // its values are in a record that is not there
    }
  }
  std::uint64_t start = 0;
  std::uint64_t leading = 0;
  if (!found || !LocateZipDirectory(end, start, leading)) return place;
  place.found = true;
  place.entries = end.entries;
  place.size = end.directorySize;
  // A directory on another disk, or one spread over several, is none of
  // this file's.
  place.sound = end.disk == 0 && end.directoryDisk == 0 && !end.spanned;
  if (end.directorySize > 0 && leading > 0 && !ReadAt(file, start, 4).starts_with("PK\x01\x02") &&
      ReadAt(file, end.directoryStart, 4).starts_with("PK\x01\x02")) {
    // Bytes between the directory and the end record, not before the
    // members: the directory is where it claims to be.
    start = end.directoryStart;
    leading = 0;
  }
  place.start = static_cast<std::int64_t>(start);
  place.leading = leading;
  return place;
}

void ZipDirectoryCursor::Start(const ZipDirectoryPlace& place) {
  place_ = place;
  done_ = 0;
  run_.clear();
  runAt_ = 0;
}

ZipRecordRead ZipDirectoryCursor::Read(const platform::ReadOnlyFile& file, ZipRecordView& member,
                                       bool step) {
  const std::uint64_t size = place_.size;
  if (done_ >= size) return ZipRecordRead::End;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // What is left of the run, never past the directory's end.
    std::string_view rest = std::string_view(run_).substr(runAt_);
    rest = rest.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), size - done_)));
    std::size_t length = 0;
    const ZipRecordRead read = ParseZipRecord(rest, place_.leading, member, length);
    if (read == ZipRecordRead::Record) {
      if (step) {
        done_ += length;
        runAt_ += length;
      }
      return read;
    }
    if (read != ZipRecordRead::Cut || attempt > 0 || rest.size() == size - done_) break;
    // The run ends inside this record: the next run starts with it.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done_, kDirectoryRun));
    run_.resize(want);
    const std::uint64_t at = static_cast<std::uint64_t>(place_.start) + done_;
    const platform::ReadResult got = file.ReadAt(at, run_.data(), want);
    run_.resize(got.error != 0 ? 0 : got.bytes);
    runAt_ = 0;
  }
  return ZipRecordRead::Damaged;  // no whole record where the directory says one is
}

ZipRecordRead ZipDirectoryCursor::Next(const platform::ReadOnlyFile& file, ZipRecordView& record) {
  return Read(file, record, true);
}

ZipRecordRead ZipDirectoryCursor::Peek(const platform::ReadOnlyFile& file, ZipRecordView& record) {
  return Read(file, record, false);
}

std::int64_t ZipDirectoryCursor::At() const { return place_.start + static_cast<std::int64_t>(done_); }

ZipDirectory ReadZipDirectory(const platform::ReadOnlyFile& file) {
  ZipDirectory directory;
  const ZipDirectoryPlace place = FindZipDirectory(file);
  if (!place.found) return directory;
  directory.found = true;
  directory.entries = place.entries;
  directory.start = place.start;
  directory.leading = place.leading;
  ZipRecordRead read = ZipRecordRead::Damaged;
  if (place.sound) {
    ZipDirectoryCursor cursor;
    cursor.Start(place);
    ZipRecordView record;
    while ((read = cursor.Next(file, record)) == ZipRecordRead::Record) directory.members.emplace_back().Take(record);
  }
  directory.sound = place.sound;
  directory.whole = directory.sound && read == ZipRecordRead::End;
  IndexZipDirectory(directory);
  return directory;
}

bool ZipLocalHeaderHolds(std::string_view header, const ZipDirectoryMember& member) {
  const HeaderWindow window = HeaderWindow::From(header);
  return PassesFirstHeaderCheck(ArchiveType::Zip, window) &&
         window.size >= HeaderLength(ArchiveType::Zip, window) && ZipLocalNameIs(window, member.name);
}

bool ZipLocalHeadersHold(const platform::ReadOnlyFile& file, const ZipDirectory& directory) {
  // The members stand in the order of their local headers: a run read at
  // one header serves those that follow it closely; a header far from the
  // last is read alone, so that no member's data is read.
  std::string run;
  std::uint64_t runAt = 0;
  bool runToEnd = false;  // the run reached the end of the file
  std::uint64_t lastEnd = 0;
  bool any = false;
  for (const ZipDirectoryMember& member : directory.members) {
    const auto at = static_cast<std::uint64_t>(member.localHeader);
    // The run holds `length` bytes from `at`, or all the file has of them.
    const auto holds = [&](std::uint64_t length) {
      if (!any || at < runAt || at - runAt > run.size()) return false;
      return runToEnd || run.size() - (at - runAt) >= length;
    };
    const auto read = [&](std::uint64_t length) {
      const bool close = any && at >= lastEnd && at - lastEnd <= kCloseLocalHeaders;
      const std::size_t count = static_cast<std::size_t>(close ? std::max<std::uint64_t>(length, kDirectoryRun) : length);
      run = ReadAt(file, at, count);
      runAt = at;
      runToEnd = run.size() < count;
      any = true;
    };
    const std::uint64_t fixedAndName = static_cast<std::uint64_t>(kZipFixedPart) + member.name.size();
    if (!holds(fixedAndName)) read(std::max<std::uint64_t>(fixedAndName, kHeaderWindowSize));
    const HeaderView fixed(std::string_view(run).substr(static_cast<std::size_t>(at - runAt), kZipFixedPart));
    const std::uint64_t length =
        static_cast<std::uint64_t>(kZipFixedPart) + fixed.Word(kZipNameLength) + fixed.Word(kZipExtraLength);
    if (!holds(length)) read(length);
    const std::string_view header = std::string_view(run).substr(static_cast<std::size_t>(at - runAt));
    if (!ZipLocalHeaderHolds(header.substr(0, static_cast<std::size_t>(length)), member)) return false;
    lastEnd = at + length;
  }
  return true;
}

bool ZipDirectoryWholeAt(const platform::ReadOnlyFile& file, std::int64_t offset) {
  if (offset < 0) return false;
  std::uint64_t at = static_cast<std::uint64_t>(offset);
  bool whole = false;
  for (;;) {
    const std::string run = ReadAt(file, at, kDirectoryRun);
    const std::size_t used = CentralRecordsLength(run);
    // A run that ends in a record goes on in the next; whatever follows the
    // records is read once, from where they end.
    if (used > 0 && run.size() == kDirectoryRun && run.size() - used < kLongestTrail) {
      at += used;
      continue;
    }
    whole = TrailIsWhole(std::string_view(run).substr(used));
    break;
  }
  return whole;
}

const ZipDirectoryMember* ZipMemberAt(const ZipDirectory& directory, std::int64_t offset) {
  auto it = std::lower_bound(directory.members.begin(), directory.members.end(), offset,
                             [](const ZipDirectoryMember& m, std::int64_t at) { return m.localHeader < at; });
  if (it == directory.members.end() || it->localHeader != offset) return nullptr;
  return &*it;
}

std::int64_t ZipHeaderAfter(const ZipDirectory& directory, std::int64_t offset) {
  auto it = std::upper_bound(directory.members.begin(), directory.members.end(), offset,
                             [](std::int64_t at, const ZipDirectoryMember& m) { return at < m.localHeader; });
  return it == directory.members.end() ? directory.start : it->localHeader;
}

}  // namespace blurby
