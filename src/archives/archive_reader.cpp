#include "archives/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "archives/header_fields.h"
#include "archives/match_pattern.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

constexpr const char* kProbedExtensions[] = {".ZIP", ".LZH", ".ARC", ".PAK", ".ZOO", ".ARJ"};

constexpr std::int64_t kLastReadableOffset = std::numeric_limits<std::int64_t>::max() - 1;

std::string PaddedPattern(std::string_view pattern) {
  std::string padded(pattern.substr(0, kPatternWidth));
  padded.resize(kPatternWidth, ' ');
  return padded;
}

std::string TrimmedPattern(std::string_view pattern) {
  std::size_t end = pattern.size();
  while (end > 0 && (pattern[end - 1] == ' ' || pattern[end - 1] == '\0')) --end;
  return std::string(pattern.substr(0, end));
}

// Headers no further apart than this (small members) are read in runs of
// kRunLength: one read serves many of them. Headers further apart are read
// one by one, each with a read of about its own size, so that a listing
// never reads the data of large members.
constexpr std::int64_t kCloseHeaders = 4 * 1024;
constexpr std::size_t kRunLength = 64 * 1024;

// The file ended inside this header or its name: the space fill would stand
// in for the name, so the header is taken for a bad one and the walk ends there
// (a cut end marker or deleted entry would otherwise be listed as a member).
bool NameCutByEndOfFile(std::int64_t headerLength, const HeaderWindow& window, const MemberName& name) {
  // The same holds for any part of the header: a size or type read from the
  // fill would send the walk anywhere.
  if (window.size < headerLength) return true;
  const int wanted = name.length < 0 ? kPatternWidth : name.length;
  return static_cast<int>(name.stored.size()) < wanted;
}

// `bytes` into `text`, which keeps its storage: the names of one archive
// are mostly of one length, so this is mostly one copy.
void AssignBytes(std::string& text, std::string_view bytes) {
  text.resize(bytes.size());
  if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
}

// Probes the extensions for a name without a dot.
std::string ArchiveFileName(std::string_view archiveName) {
  std::string name(archiveName);
  if (name.find('.') != std::string::npos) return name;
  for (const char* extension : kProbedExtensions) {
    if (platform::ReadableFileExists(name + extension)) return name + extension;
  }
  return name;
}

// Why a window that failed the end-of-directory check ended the walk.
WalkEnd EndOfWindow(ArchiveType type, const HeaderWindow& window) {
  return IsEndOfDirectory(type, window) ? WalkEnd::EndOfDirectory : WalkEnd::Damaged;
}

// The finer reason for a read at a header that gave `status`.
WalkReason ReasonOfRead(int status) {
  return status > 0 ? WalkReason::ReadError : WalkReason::CutHeader;
}

}  // namespace

// `buffer.size()` bytes at `offset` into the buffer's storage, as one read of
// the binary file layer gives them: 0 when all came, -1 when fewer did, the
// system's code when the read failed.
ArchiveReader::ByteRead ArchiveReader::ReadBytesAt(std::int64_t offset, std::string& buffer) const {
  ByteRead outcome;
  if (buffer.empty()) return outcome;
  const platform::ReadResult read =
      file_.ReadAt(static_cast<std::uint64_t>(offset), buffer.data(), buffer.size());
  if (read.error != 0) {
    outcome.errorCode = read.error;
    return outcome;
  }
  outcome.bytesRead = static_cast<int>(read.bytes);
  outcome.errorCode = read.bytes == buffer.size() ? 0 : -1;
  return outcome;
}

// `count` bytes at `offset` as `bytes` (space fill where the file ends):
// straight from the run when it holds all of them, otherwise copied into
// `buffer`; `close`: this header follows the last one closely, so a new run
// is read here. The outcome is that of one read of `count` bytes.
ArchiveReader::ByteRead ArchiveReader::ReadInto(std::int64_t offset, int count, bool close,
                                                std::string& buffer, std::string_view& bytes) {
  const auto wanted = static_cast<std::size_t>(count);
  const auto inRun = [&] {
    return runStart_ >= 0 && offset >= runStart_ &&
           offset - runStart_ < static_cast<std::int64_t>(run_.size());
  };
  const auto fromRun = [&] {
    const auto from = static_cast<std::size_t>(offset - runStart_);
    const std::size_t take = std::min(run_.size() - from, wanted);
    if (take == wanted) {
      bytes = std::string_view(run_).substr(from, take);
      return ByteRead{count, 0};
    }
    buffer.assign(wanted, static_cast<char>(kWindowFill));
    buffer.replace(0, take, run_, from, take);
    bytes = buffer;
    return ByteRead{static_cast<int>(take), -1};
  };
  // A run that the end of the file cut short answers for everything after
  // its start.
  const bool runReachesEnd = run_.size() < kRunLength;
  if (inRun() && (runReachesEnd || offset + count <= runStart_ + static_cast<std::int64_t>(run_.size())))
    return fromRun();
  buffer.assign(wanted, static_cast<char>(kWindowFill));
  bytes = buffer;
  if (close && wanted <= kRunLength) {
    run_.resize(kRunLength);  // every byte of it is read over
    const ByteRead read = ReadBytesAt(offset, run_);
    if (read.errorCode > 0) {
      run_.clear();
      runStart_ = -1;
      return read;
    }
    run_.resize(static_cast<std::size_t>(read.bytesRead));
    runStart_ = offset;
    if (!run_.empty()) return fromRun();
    return ByteRead{0, -1};
  }
  return ReadBytesAt(offset, buffer);
}

// ReadInto, with the commonest case of a dense archive answered first and
// most cheaply: a header wholly inside the run is a view of it.
ArchiveReader::ByteRead ArchiveReader::ReadAt(std::int64_t offset, int count, bool close,
                                              std::string& buffer, std::string_view& bytes) {
  if (runStart_ >= 0 && offset >= runStart_ &&
      offset + count <= runStart_ + static_cast<std::int64_t>(run_.size())) {
    bytes = std::string_view(run_.data() + (offset - runStart_), static_cast<std::size_t>(count));
    return ByteRead{count, 0};
  }
  return ReadInto(offset, count, close, buffer, bytes);
}

// One header read at `offset`: a first read of kHeaderWindowSize bytes, and
// when the header says it is longer, one more for the rest (for ARJ, whose
// extended headers tell their sizes one by one, as many as they need), never
// past kMaxHeaderWindow. The short-read rule applies: a read that delivered
// some bytes counts as a success over just those bytes.
ArchiveReader::Read ArchiveReader::ReadWindowAt(ArchiveType type, std::int64_t offset,
                                                HeaderWindow& window, bool close) {
  Read result;
  if (offset < 0 || offset > kLastReadableOffset) {
    result.status = kStatusNothingRead;  // nothing can lie there
    window.Assign({});
    return result;
  }
  std::string& whole = readBuffer_;
  std::string_view bytes;
  ByteRead outcome = ReadAt(offset, kHeaderWindowSize, close, whole, bytes);
  result.status = outcome.errorCode;
  result.bytesRead = outcome.bytesRead;
  window.Assign(bytes);
  while (outcome.errorCode == 0) {
    const std::int64_t wanted = std::min<std::int64_t>(HeaderLength(type, window), kMaxHeaderWindow);
    if (wanted <= static_cast<std::int64_t>(bytes.size())) break;
    if (bytes.data() != whole.data()) whole.assign(bytes);  // the first part came from the run
    const int more = static_cast<int>(wanted - static_cast<std::int64_t>(whole.size()));
    std::string_view rest;
    outcome = ReadInto(offset + static_cast<std::int64_t>(whole.size()), more, false, restBuffer_, rest);
    if (outcome.errorCode > 0) break;  // the header's own first part still stands
    whole.append(rest.substr(0, static_cast<std::size_t>(outcome.bytesRead)));
    bytes = whole;
    result.bytesRead = static_cast<int>(whole.size());
    window.Assign(whole);
  }
  if (result.status == kStatusNothingRead && result.bytesRead != 0) {
    result.status = kStatusFound;
    window.CutTo(result.bytesRead);
  }
  return result;
}

// The current header's layout, for a header at `offset`.
void ArchiveReader::TakeLayout(std::int64_t offset) {
  layout_ = HeaderLayoutOf(archive_.type, archive_.header, offset);
  layoutAt_ = offset;
  layoutKnown_ = true;
}

// The header just read at `offset` (in the spare window) becomes the current
// member's, unless the file cut its name: then the last member stays current.
bool ArchiveReader::TakeAsCurrent(std::int64_t offset) {
  const ArchiveType type = archive_.type;
  std::swap(archive_.header, spare_);
  ReadMemberName(type, archive_.header, name_);
  const HeaderLayout layout = HeaderLayoutOf(type, archive_.header, offset);
  if (!NameCutByEndOfFile(layout.length, archive_.header, name_)) {
    layout_ = layout;
    layoutAt_ = offset;
    layoutKnown_ = true;
    return true;
  }
  std::swap(archive_.header, spare_);
  ReadMemberName(type, archive_.header, name_);
  return false;
}

bool ArchiveReader::CurrentMemberMatches(std::string_view pattern) const {
  if (name_.length == 0) return false;
  return MatchPattern(pattern, name_.text);
}

const ZipDirectory& ArchiveReader::LoadedZipDirectory() {
  if (!zipDirectory_) zipDirectory_ = ReadZipDirectory(file_);
  return *zipDirectory_;
}

// A ZIP member whose local header lacks its sizes takes them from its
// central directory record.
void ArchiveReader::TakeDirectorySizes(std::int64_t offset) {
  directorySizes_.reset();
  if (archive_.type != ArchiveType::Zip || !layout_.zipSizesUnknown) return;
  const ZipDirectoryMember* member = ZipMemberAt(LoadedZipDirectory(), offset);
  if (member != nullptr) {
    directorySizes_ = MemberSizes{member->original, member->packed};
    directoryCrc_ = member->crc;
  }
}

std::int64_t ArchiveReader::NextOffset(std::int64_t current) {
  if (fromDirectory_) {
    return zipCursor_.Peek(file_, zipSpare_) == ZipRecordRead::Record ? zipSpare_.localHeader : zipPlace_.start;
  }
  if (directorySizes_) return ZipHeaderAfter(*zipDirectory_, current);
  if (!layoutKnown_ || layoutAt_ != current) TakeLayout(current);
  return layout_.next;
}

std::int64_t ArchiveReader::NextHeaderOffset() { return NextOffset(current_); }

void ArchiveReader::StopAt(WalkEnd end, WalkReason reason, std::int64_t offset, int error) {
  outcome_.end = end;
  outcome_.reason = reason;
  outcome_.offset = offset;
  outcome_.error = error;
}

// A ZIP whose end records place a directory on this disk is read from it
// when its first record is whole there (or it has none); otherwise the walk
// goes by the local headers. The first record is read into zipRecord_.
bool ArchiveReader::StartFromZipDirectory() {
  zipPlace_ = FindZipDirectory(file_);
  if (!zipPlace_.found || !zipPlace_.sound) return false;
  zipCursor_.Start(zipPlace_);
  zipFirstRead_ = zipCursor_.Next(file_, zipRecord_);
  return zipFirstRead_ == ZipRecordRead::Record || zipFirstRead_ == ZipRecordRead::End;
}

// The record just read becomes the current member: its name, sizes, CRC and
// date are the listing's. Its local header is not read here; whoever reads
// the member's data checks it there (ZipLocalHeaderHolds), and State() reads
// it when asked for.
void ArchiveReader::TakeZipRecord() {
  const ZipRecordView& record = zipRecord_;
  current_ = record.localHeader;
  headerPending_ = true;
  const std::string_view shown = record.ShownName();
  AssignBytes(name_.stored, shown);
  AssignBytes(name_.text, shown.substr(0, kPatternWidth));
  name_.length = static_cast<int>(shown.size());
  name_.encoding = record.encoding;
  directorySizes_ = MemberSizes{record.original, record.packed};
  directoryCrc_ = record.crc;
}

// The current member's local header, for State(), read once it is asked
// for: the bytes at the member's offset, as far as the header says it runs.
void ArchiveReader::LoadPendingHeader() const {
  if (!headerPending_) return;
  headerPending_ = false;
  HeaderWindow& window = archive_.header;
  std::string bytes(kHeaderWindowSize, '\0');
  const platform::ReadResult first =
      file_.ReadAt(static_cast<std::uint64_t>(current_), bytes.data(), bytes.size());
  bytes.resize(first.error != 0 ? 0 : first.bytes);
  window.Assign(bytes);
  const std::int64_t length = std::min<std::int64_t>(HeaderLength(ArchiveType::Zip, window), kMaxHeaderWindow);
  if (bytes.size() == static_cast<std::size_t>(kHeaderWindowSize) && length > kHeaderWindowSize) {
    bytes.resize(static_cast<std::size_t>(length));
    const platform::ReadResult rest =
        file_.ReadAt(static_cast<std::uint64_t>(current_) + kHeaderWindowSize, bytes.data() + kHeaderWindowSize,
                     bytes.size() - kHeaderWindowSize);
    bytes.resize(kHeaderWindowSize + (rest.error != 0 ? 0 : rest.bytes));
    window.Assign(bytes);
  }
}

const ArchiveState& ArchiveReader::State() const {
  LoadPendingHeader();
  return archive_;
}

// A ZIP read from its central directory: its records are the members.
int ArchiveReader::FindFirstInZipDirectory() {
  fromDirectory_ = true;
  int status = kStatusNoMember;
  if (zipFirstRead_ == ZipRecordRead::End) {
    StopAt(WalkEnd::EndOfDirectory, WalkReason::EndOfDirectory, zipPlace_.start);
  } else {
    TakeZipRecord();
    status = kStatusFound;
  }
  if (status == kStatusFound) {
    StopAt(WalkEnd::Walking, WalkReason::Walking, 0);
    if (CurrentMemberMatches(trimmedPattern_)) {
      ++outcome_.members;
    } else {
      FindNext(status);
    }
  }
  // A walk that ends before its first member is no listing of one.
  if (status != kStatusFound && outcome_.end == WalkEnd::Damaged) outcome_.end = WalkEnd::Unreadable;
  if (status != kStatusFound) Close();
  return status;
}

void ArchiveReader::FindNextInZipDirectory(int& status) {
  bool found = false;
  while (status == kStatusFound && !found) {
    const std::int64_t at = zipCursor_.At();
    // Only a whole record is written over the current one: a damaged one
    // leaves the current member as it was.
    const ZipRecordRead read = zipCursor_.Next(file_, zipRecord_);
    if (read == ZipRecordRead::Record) {
      TakeZipRecord();
      found = CurrentMemberMatches(trimmedPattern_);
    } else {
      status = kStatusNoMember;
      if (read == ZipRecordRead::End) {
        StopAt(WalkEnd::EndOfDirectory, WalkReason::EndOfDirectory, zipPlace_.start);
      } else {
        StopAt(WalkEnd::Damaged, WalkReason::BadCheck, at);  // the directory's own record
      }
    }
  }
  if (found) ++outcome_.members;
}

void ArchiveReader::SetState(const ArchiveState& state) {
  fromDirectory_ = false;
  headerPending_ = false;
  archive_.type = state.type;
  archive_.pattern = PaddedPattern(state.pattern);
  trimmedPattern_ = TrimmedPattern(archive_.pattern);
  archive_.header = state.header;
  ReadMemberName(archive_.type, archive_.header, name_);
  // Where the header lies is known at the next step, which works out `next`.
  layout_ = HeaderLayoutOf(archive_.type, archive_.header, 0);
  layoutKnown_ = false;
}

int ArchiveReader::FindFirst(std::string_view archiveName, std::string_view pattern) {
  const std::string name = ArchiveFileName(archiveName);
  return FindFirstAs(ArchiveTypeFromName(AsciiCapitals(name)), name, pattern);
}

int ArchiveReader::FindFirstAs(ArchiveType type, std::string_view path, std::string_view pattern) {
  outcome_ = WalkOutcome{};
  StopAt(WalkEnd::Unreadable, WalkReason::UnknownType, 0);
  std::string searchPattern(pattern.substr(0, kPatternWidth));
  const std::string name(path);
  if (type == ArchiveType::None) return kStatusNoMember;

  platform::ReadOnlyFile opened;
  const int openError = opened.Open(name);
  if (openError != 0) {
    StopAt(WalkEnd::Unreadable, WalkReason::CannotOpen, 0, openError);
    return openError;
  }
  file_ = std::move(opened);

  zipDirectory_.reset();
  directorySizes_.reset();
  runStart_ = -1;  // the file may have changed since the last walk
  lastMoment_.reset();  // and the time zone
  HeaderWindow window;
  Read first = ReadWindowAt(type, 0, window);
  // A short first read is judged by the check, not by the read's status.
  int status = first.status;
  SetState(ArchiveState{type, searchPattern, window});
  if (type == ArchiveType::Zip && StartFromZipDirectory()) return FindFirstInZipDirectory();

  std::int64_t current = 0;
  WalkEnd failure = WalkEnd::Unreadable;
  WalkReason reason = first.status > 0 ? WalkReason::ReadError : WalkReason::BadCheck;
  int error = first.status > 0 ? first.status : 0;
  if (window.size == 0 && first.status <= 0) reason = WalkReason::CutHeader;  // an empty file
  if (!PassesFirstHeaderCheck(type, window)) {
    status = kStatusNoMember;
    if (IsEndOfDirectory(type, window)) {
      failure = WalkEnd::EndOfDirectory;
      reason = WalkReason::EndOfDirectory;
      if (type == ArchiveType::Zip && !ZipDirectoryWholeAt(file_, 0)) {
        failure = WalkEnd::Unreadable;  // an end record cut short
        reason = WalkReason::CutHeader;
      }
    }
    if (type == ArchiveType::Zip && window.size > 0 && failure != WalkEnd::EndOfDirectory) {
      // Leading bytes (a self-extractor's stub): the end record says where
      // the members are.
      const ZipDirectory& directory = LoadedZipDirectory();
      if (directory.found && directory.members.empty()) {
        failure = WalkEnd::EndOfDirectory;
        reason = WalkReason::EndOfDirectory;
      } else if (directory.found) {
        current = directory.members.front().localHeader;
        HeaderWindow member;
        const Read read = ReadWindowAt(type, current, member);
        if (PassesFirstHeaderCheck(type, member)) {
          status = read.status;
          window = member;
          reason = ReasonOfRead(read.status);
          error = read.status > 0 ? read.status : 0;
        } else {
          reason = read.status != kStatusFound ? ReasonOfRead(read.status) : WalkReason::BadCheck;
          error = read.status > 0 ? read.status : 0;
        }
      }
    }
  } else if (type == ArchiveType::Zoo) {
    current = ZooFirstEntryOffset(window);
    if (current <= 0) {
      status = kStatusNoMember;  // the directory would start at the archive header
      reason = WalkReason::BadOffset;
    } else {
      HeaderWindow entry;
      status = ReadWindowAt(type, current, entry).status;
      window = entry;
      failure = WalkEnd::Damaged;
      reason = ReasonOfRead(status);
      error = status > 0 ? status : 0;
    }
  }

  if (status == kStatusFound &&
      NameCutByEndOfFile(HeaderLength(type, window), window, MemberNameOf(type, window))) {
    status = kStatusNoMember;
    reason = WalkReason::CutHeader;
  }
  if (status == kStatusFound) {
    StopAt(WalkEnd::Walking, WalkReason::Walking, 0);
    SetState(ArchiveState{type, searchPattern, window});
    current_ = current;
    TakeLayout(current);
    TakeDirectorySizes(current);
    if (CurrentMemberMatches(trimmedPattern_)) {
      ++outcome_.members;
    } else {
      FindNext(status);
    }
  } else {
    StopAt(failure, reason, current, error);
  }
  // A walk that ends before its first member is no listing of one.
  if (status != kStatusFound && outcome_.end == WalkEnd::Damaged) outcome_.end = WalkEnd::Unreadable;
  if (status != kStatusFound) Close();
  return status;
}

void ArchiveReader::FindNext(int& status) {
  if (!file_.IsOpen()) {
    status = kStatusNothingRead;
    return;
  }
  if (fromDirectory_) {
    FindNextInZipDirectory(status);
    return;
  }
  const ArchiveType type = archive_.type;
  bool found = false;
  while (status == kStatusFound && !found) {
    const std::int64_t current = current_;
    const std::int64_t next = NextOffset(current);
    // A header that does not lead forward would send the walk round in circles.
    if (next <= current) {
      status = kStatusNoMember;
      // A ZOO chain ends with a next offset of 0.
      if (type == ArchiveType::Zoo && next == 0) {
        StopAt(WalkEnd::EndOfDirectory, WalkReason::EndOfDirectory, current);
      } else {
        StopAt(WalkEnd::Damaged, WalkReason::BadOffset, current);
      }
      break;
    }
    HeaderWindow& window = spare_;
    const Read read = ReadWindowAt(type, next, window, next - current <= kCloseHeaders);
    status = read.status;
    if (status != kStatusFound) {
      // LZH archives whose writer left out the end byte simply end there.
      const platform::LengthResult length = file_.Length();
      const bool lzhEnd = type == ArchiveType::Lzh && status == kStatusNothingRead && read.bytesRead == 0 &&
                          length.error == 0 && next == static_cast<std::int64_t>(length.length);
      if (lzhEnd) {
        StopAt(WalkEnd::EndOfDirectory, WalkReason::EndOfDirectory, next);
      } else {
        const WalkReason why = next > kLastReadableOffset ? WalkReason::BadOffset : ReasonOfRead(status);
        StopAt(WalkEnd::Damaged, why, next, status > 0 ? status : 0);
      }
    } else if (!PassesEndOfDirectoryCheck(type, window)) {
      status = kStatusNoMember;
      const WalkEnd end = EndOfWindow(type, window);
      if (end == WalkEnd::EndOfDirectory && type == ArchiveType::Zip && !ZipDirectoryWholeAt(file_, next)) {
        // The members end where a central directory starts that the file
        // does not hold whole: an archive cut short.
        StopAt(WalkEnd::Damaged, WalkReason::CutHeader, next);
      } else {
        StopAt(end, end == WalkEnd::EndOfDirectory ? WalkReason::EndOfDirectory : WalkReason::BadCheck, next);
      }
    } else if (!TakeAsCurrent(next)) {
      status = kStatusNoMember;
      StopAt(WalkEnd::Damaged, WalkReason::CutHeader, next);
    }
    if (status != kStatusFound && !PassesEndOfDirectoryCheck(type, window)) status = kStatusNoMember;
    if (status == kStatusFound) {
      current_ = next;
      TakeDirectorySizes(next);
      found = CurrentMemberMatches(trimmedPattern_);
    }
  }
  if (found) ++outcome_.members;
}

void ArchiveReader::Close() {
  LoadPendingHeader();  // while the file is open
  file_.Close();
}

MemberDate ArchiveReader::Date() const {
  if (fromDirectory_) return DecodeDateWord(zipRecord_.date);
  // Members written together share their moment: its local day is worked
  // out once.
  std::uint32_t seconds = 0;
  if (MemberUnixTimeOf(archive_.type, archive_.header, seconds)) {
    if (!lastMoment_ || lastMoment_->seconds != seconds) lastMoment_ = Moment{seconds, DateOfUnixTime(seconds)};
    return lastMoment_->date;
  }
  return MemberDateOf(archive_.type, archive_.header);
}

MemberSizes ArchiveReader::Sizes() const {
  if (directorySizes_) return *directorySizes_;
  return layout_.sizes;
}

std::uint32_t ArchiveReader::Crc() const {
  if (directorySizes_) return directoryCrc_;
  return MemberCrcOf(archive_.type, archive_.header);
}

std::optional<std::uint8_t> ArchiveReader::Host() const {
  if (archive_.type == ArchiveType::Arj) return archive_.header.Byte(kArjHost);
  return std::nullopt;
}

std::uint16_t ArchiveReader::Flags() const {
  if (fromDirectory_) return zipRecord_.flags;
  if (archive_.type == ArchiveType::Zip) return archive_.header.Word(kZipFlags);
  return 0;
}

}  // namespace blurby
