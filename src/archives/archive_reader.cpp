#include "archives/archive_reader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "archives/match_pattern.h"
#include "archives/zip_directory.h"
#include "services/ascii_text.h"
#include "services/binary_file.h"

namespace blurby {

namespace {

constexpr std::int64_t kNoOffset = std::numeric_limits<std::int64_t>::min();

struct ReaderState {
  ArchiveState archive;
  bool open = false;  // whether archive.handle is still ours to use
  std::string readBuffer;  // kept between reads: one allocation per run
  std::string restBuffer;  // the rest of a header longer than the first read
  WalkStop stop;
  // The archive's pattern without the padding, as the search matches it.
  std::string trimmedPattern;
  // The current member's name, taken from archive.header once per member.
  MemberName name;
  // The current header's length, sizes and next offset, worked out once per
  // member; `next` holds for a header at layoutAt only.
  HeaderLayout layout;
  std::int64_t layoutAt = kNoOffset;
  // Where the next header is read before it becomes the current one: two
  // windows that trade places keep their storage for the whole walk.
  HeaderWindow spare;
  // ZIP: the central directory, read at most once per walk and only when a
  // member's local header lacks its sizes or the members start further in.
  std::optional<ZipDirectory> zipDirectory;
  // The current member's sizes and CRC from its central directory record.
  std::optional<MemberSizes> directorySizes;
  std::uint32_t directoryCrc = 0;
  // A run of the file read at once, for headers that stand close together.
  std::string run;
  std::int64_t runStart = -1;  // -1: none
};

// Made before main, so that reaching it costs no check on each call.
ReaderState readerState;

ReaderState& Reader() { return readerState; }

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

struct WindowRead {
  int status = 0;
  int bytesRead = 0;
};

// Headers no further apart than this (small members) are read in runs of
// kRunLength: one read serves many of them. Headers further apart are read
// one by one, each with a read of about its own size, so that a listing
// never reads the data of large members.
constexpr std::int64_t kCloseHeaders = 4 * 1024;
constexpr std::size_t kRunLength = 64 * 1024;

// `count` bytes at `offset` as `bytes` (space fill where the file ends):
// straight from the run when it holds all of them, otherwise copied into
// `buffer`; `close`: this header follows the last one closely, so a new run
// is read here. The outcome is that of one read of `count` bytes.
ReadOutcome ReadInto(ReaderState& reader, int handle, std::int64_t offset, int count, bool close,
                     std::string& buffer, std::string_view& bytes) {
  const auto wanted = static_cast<std::size_t>(count);
  const auto inRun = [&] {
    return reader.runStart >= 0 && offset >= reader.runStart &&
           offset - reader.runStart < static_cast<std::int64_t>(reader.run.size());
  };
  const auto fromRun = [&] {
    const auto from = static_cast<std::size_t>(offset - reader.runStart);
    const std::size_t take = std::min(reader.run.size() - from, wanted);
    if (take == wanted) {
      bytes = std::string_view(reader.run).substr(from, take);
      return ReadOutcome{count, 0};
    }
    buffer.assign(wanted, static_cast<char>(kWindowFill));
    buffer.replace(0, take, reader.run, from, take);
    bytes = buffer;
    return ReadOutcome{static_cast<int>(take), -1};
  };
  // A run that the end of the file cut short answers for everything after
  // its start.
  const bool runReachesEnd = reader.run.size() < kRunLength;
  if (inRun() && (runReachesEnd || offset + count <= reader.runStart + static_cast<std::int64_t>(reader.run.size())))
    return fromRun();
  buffer.assign(wanted, static_cast<char>(kWindowFill));
  bytes = buffer;
  if (close && wanted <= kRunLength) {
    reader.run.resize(kRunLength);  // every byte of it is read over
    SeekTo(handle, offset + 1);
    const ReadOutcome read = ReadBytes(handle, reader.run);
    if (read.errorCode > 0) {
      reader.run.clear();
      reader.runStart = -1;
      return read;
    }
    reader.run.resize(static_cast<std::size_t>(read.bytesRead));
    reader.runStart = offset;
    if (!reader.run.empty()) return fromRun();
    return ReadOutcome{0, -1};
  }
  SeekTo(handle, offset + 1);
  return ReadBytes(handle, buffer);
}

// ReadInto, with the commonest case of a dense archive answered first and
// most cheaply: a header wholly inside the run is a view of it.
ReadOutcome ReadAt(ReaderState& reader, int handle, std::int64_t offset, int count, bool close,
                   std::string& buffer, std::string_view& bytes) {
  if (reader.runStart >= 0 && offset >= reader.runStart &&
      offset + count <= reader.runStart + static_cast<std::int64_t>(reader.run.size())) {
    bytes = std::string_view(reader.run.data() + (offset - reader.runStart), static_cast<std::size_t>(count));
    return ReadOutcome{count, 0};
  }
  return ReadInto(reader, handle, offset, count, close, buffer, bytes);
}

// One header read at `offset`: a first read of kHeaderWindowSize bytes, and
// when the header says it is longer, one more for the rest (for ARJ, whose
// extended headers tell their sizes one by one, as many as they need), never
// past kMaxHeaderWindow. The short-read rule applies: a read that delivered
// some bytes counts as a success over just those bytes.
WindowRead ReadWindowAt(ReaderState& reader, int handle, ArchiveType type, std::int64_t offset,
                        HeaderWindow& window, bool close = false) {
  WindowRead result;
  if (offset < 0 || offset > kLastReadableOffset) {
    result.status = kStatusNothingRead;  // nothing can lie there
    window.Assign({});
    return result;
  }
  std::string& whole = reader.readBuffer;
  std::string_view bytes;
  ReadOutcome outcome = ReadAt(reader, handle, offset, kHeaderWindowSize, close, whole, bytes);
  result.status = outcome.errorCode;
  result.bytesRead = outcome.bytesRead;
  window.Assign(bytes);
  while (outcome.errorCode == 0) {
    const std::int64_t wanted = std::min<std::int64_t>(HeaderLength(type, window), kMaxHeaderWindow);
    if (wanted <= static_cast<std::int64_t>(bytes.size())) break;
    if (bytes.data() != whole.data()) whole.assign(bytes);  // the first part came from the run
    const int more = static_cast<int>(wanted - static_cast<std::int64_t>(whole.size()));
    std::string_view rest;
    outcome = ReadInto(reader, handle, offset + static_cast<std::int64_t>(whole.size()), more, false,
                       reader.restBuffer, rest);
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

// The current header's layout, for a header at `offset`.
void TakeLayout(ReaderState& reader, std::int64_t offset) {
  reader.layout = HeaderLayoutOf(reader.archive.type, reader.archive.header, offset);
  reader.layoutAt = offset;
}

// The header just read at `offset` (in the spare window) becomes the current
// member's, unless the file cut its name: then the last member stays current.
bool TakeAsCurrent(ReaderState& reader, std::int64_t offset) {
  const ArchiveType type = reader.archive.type;
  std::swap(reader.archive.header, reader.spare);
  ReadMemberName(type, reader.archive.header, reader.name);
  const HeaderLayout layout = HeaderLayoutOf(type, reader.archive.header, offset);
  if (!NameCutByEndOfFile(layout.length, reader.archive.header, reader.name)) {
    reader.layout = layout;
    reader.layoutAt = offset;
    return true;
  }
  std::swap(reader.archive.header, reader.spare);
  ReadMemberName(type, reader.archive.header, reader.name);
  return false;
}

bool CurrentMemberMatches(std::string_view pattern) {
  const MemberName& name = GetMemberName();
  if (name.length == 0) return false;
  return MatchPattern(pattern, name.text);
}

// Probes the extensions for a name without a dot.
std::string ArchiveFileName(std::string_view archiveName) {
  std::string name(archiveName);
  if (name.find('.') != std::string::npos) return name;
  for (const char* extension : kProbedExtensions) {
    if (FileExists(name + extension)) return name + extension;
  }
  return name;
}

const ZipDirectory& LoadedZipDirectory(ReaderState& reader) {
  if (!reader.zipDirectory) reader.zipDirectory = ReadZipDirectory(reader.archive.handle);
  return *reader.zipDirectory;
}

// A ZIP member whose local header lacks its sizes takes them from its
// central directory record.
void TakeDirectorySizes(ReaderState& reader, std::int64_t offset) {
  reader.directorySizes.reset();
  if (reader.archive.type != ArchiveType::Zip || !reader.layout.zipSizesUnknown) return;
  const ZipDirectoryMember* member = ZipMemberAt(LoadedZipDirectory(reader), offset);
  if (member != nullptr) {
    reader.directorySizes = MemberSizes{member->original, member->packed};
    reader.directoryCrc = member->crc;
  }
}

std::int64_t NextOffset(ReaderState& reader, std::int64_t current) {
  if (reader.directorySizes) return ZipHeaderAfter(*reader.zipDirectory, current);
  if (reader.layoutAt != current) TakeLayout(reader, current);
  return reader.layout.next;
}

void StopAt(WalkEnd end, std::int64_t offset) { Reader().stop = WalkStop{end, offset}; }

// Why a window that failed the end-of-directory check ended the walk.
WalkEnd EndOfWindow(ArchiveType type, const HeaderWindow& window) {
  return IsEndOfDirectory(type, window) ? WalkEnd::EndOfDirectory : WalkEnd::Damaged;
}

}  // namespace

void SetArchiveState(const ArchiveState& state) {
  ArchiveState& current = Reader().archive;
  current.handle = state.handle;
  current.type = state.type;
  current.pattern = PaddedPattern(state.pattern);
  Reader().trimmedPattern = TrimmedPattern(current.pattern);
  current.header = state.header;
  ReadMemberName(current.type, current.header, Reader().name);
  // Where the header lies is known at the next step, which works out `next`.
  Reader().layout = HeaderLayoutOf(current.type, current.header, 0);
  Reader().layoutAt = kNoOffset;
}

const ArchiveState& GetArchiveState() { return Reader().archive; }

WalkStop LastWalkStop() { return Reader().stop; }

void ResetArchiveReader() {
  CloseArchive();
  Reader() = ReaderState{};
}

int FindFirstMember(std::string_view archiveName, std::string_view pattern) {
  StopAt(WalkEnd::Unreadable, 0);
  std::string searchPattern(pattern.substr(0, kPatternWidth));
  std::string name = ArchiveFileName(archiveName);
  ArchiveType type = ArchiveTypeFromName(AsciiCapitals(name));
  if (type == ArchiveType::None) return kStatusNoMember;

  int handle = 0;
  int openError = OpenFile(name, 0, 2, handle);
  if (openError != 0) return openError;

  ReaderState& reader = Reader();
  reader.zipDirectory.reset();
  reader.directorySizes.reset();
  reader.runStart = -1;  // the file may have changed since the last walk
  HeaderWindow window;
  WindowRead first = ReadWindowAt(reader, handle, type, 0, window);
  // A short first read is judged by the check, not by the read's status.
  int status = first.status;
  reader.open = true;
  SetArchiveState(ArchiveState{handle, type, searchPattern, window});

  std::int64_t current = 0;
  WalkEnd failure = WalkEnd::Unreadable;
  if (!PassesFirstHeaderCheck(type, window)) {
    status = kStatusNoMember;
    if (IsEndOfDirectory(type, window)) failure = WalkEnd::EndOfDirectory;
    if (type == ArchiveType::Zip && window.size > 0 && failure != WalkEnd::EndOfDirectory) {
      // Leading bytes (a self-extractor's stub): the end record says where
      // the members are.
      const ZipDirectory& directory = LoadedZipDirectory(reader);
      if (directory.found && directory.members.empty()) {
        failure = WalkEnd::EndOfDirectory;
      } else if (directory.found) {
        current = directory.members.front().localHeader;
        HeaderWindow member;
        const WindowRead read = ReadWindowAt(reader, handle, type, current, member);
        if (PassesFirstHeaderCheck(type, member)) {
          status = read.status;
          window = member;
        }
      }
    }
  } else if (type == ArchiveType::Zoo) {
    current = ZooFirstEntryOffset(window);
    if (current <= 0) {
      status = kStatusNoMember;  // the directory would start at the archive header
    } else {
      HeaderWindow entry;
      status = ReadWindowAt(reader, handle, type, current, entry).status;
      window = entry;
      failure = WalkEnd::Damaged;
    }
  }

  if (status == kStatusFound &&
      NameCutByEndOfFile(HeaderLength(type, window), window, MemberNameOf(type, window)))
    status = kStatusNoMember;
  if (status == kStatusFound) {
    StopAt(WalkEnd::Walking, 0);
    SetArchiveState(ArchiveState{handle, type, searchPattern, window});
    SeekTo(handle, current + 1);
    TakeLayout(reader, current);
    TakeDirectorySizes(reader, current);
    if (!CurrentMemberMatches(searchPattern)) FindNextMember(status);
  } else {
    StopAt(failure, current);
  }
  // A walk that ends before its first member is no listing of one.
  if (status != kStatusFound && reader.stop.end == WalkEnd::Damaged) reader.stop.end = WalkEnd::Unreadable;
  if (status != kStatusFound) CloseArchive();
  return status;
}

void FindNextMember(int& status) {
  ReaderState& reader = Reader();
  if (reader.archive.handle == 0 || !reader.open) {
    status = kStatusNothingRead;
    return;
  }
  const int handle = reader.archive.handle;
  const ArchiveType type = reader.archive.type;
  const std::string_view pattern = reader.trimmedPattern;
  bool found = false;
  while (status == kStatusFound && !found) {
    std::int64_t current = GetFilePosition(handle) - 1;
    std::int64_t next = NextOffset(reader, current);
    // A header that does not lead forward would send the walk round in circles.
    if (next <= current) {
      status = kStatusNoMember;
      // A ZOO chain ends with a next offset of 0.
      StopAt(type == ArchiveType::Zoo && next == 0 ? WalkEnd::EndOfDirectory : WalkEnd::Damaged, current);
      break;
    }
    HeaderWindow& window = reader.spare;
    const WindowRead read = ReadWindowAt(reader, handle, type, next, window, next - current <= kCloseHeaders);
    status = read.status;
    if (status != kStatusFound) {
      // LZH archives whose writer left out the end byte simply end there.
      const bool lzhEnd = type == ArchiveType::Lzh && status == kStatusNothingRead &&
                          read.bytesRead == 0 && next == GetFileLength(handle);
      StopAt(lzhEnd ? WalkEnd::EndOfDirectory : WalkEnd::Damaged, next);
    } else if (!PassesEndOfDirectoryCheck(type, window)) {
      status = kStatusNoMember;
      StopAt(EndOfWindow(type, window), next);
    } else if (!TakeAsCurrent(reader, next)) {
      status = kStatusNoMember;
      StopAt(WalkEnd::Damaged, next);
    }
    if (status != kStatusFound && !PassesEndOfDirectoryCheck(type, window)) status = kStatusNoMember;
    if (status == kStatusFound) {
      SeekTo(handle, next + 1);
      TakeDirectorySizes(reader, next);
      found = CurrentMemberMatches(pattern);
    }
  }
}

void CloseArchive() {
  ReaderState& reader = Reader();
  if (reader.archive.handle == 0 || !reader.open) return;
  CloseHandle(reader.archive.handle);
  reader.open = false;
}

const MemberName& GetMemberName() { return Reader().name; }

MemberDate GetMemberDate() {
  const ArchiveState& state = Reader().archive;
  return MemberDateOf(state.type, state.header);
}

MemberSizes GetMemberSizes() {
  const ReaderState& reader = Reader();
  if (reader.directorySizes) return *reader.directorySizes;
  return reader.layout.sizes;
}

std::uint32_t GetMemberCrc() {
  const ReaderState& reader = Reader();
  if (reader.directorySizes) return reader.directoryCrc;
  return MemberCrcOf(reader.archive.type, reader.archive.header);
}

}  // namespace blurby
