#include "archives/archive_reader.h"

#include <limits>

#include "archives/match_pattern.h"
#include "services/ascii_text.h"
#include "services/binary_file.h"

namespace blurby {

namespace {

struct ReaderState {
  ArchiveState archive;
  bool open = false;  // whether archive.handle is still ours to use
  std::string readBuffer;  // kept between reads: one allocation per run
};

ReaderState& Reader() {
  static ReaderState state;
  return state;
}

constexpr const char* kProbedExtensions[] = {".ZIP", ".LZH", ".ARC", ".PAK", ".ZOO", ".ARJ"};

// File positions are 32-bit and 1-based, so this is the last offset a header
// can be read from.
constexpr std::int64_t kLastReadableOffset = std::numeric_limits<std::int32_t>::max() - 1;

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
  HeaderWindow window;
};

// One header read at `offset`, with the short-read rule applied: a read that
// delivered some bytes counts as a success over just those bytes.
WindowRead ReadWindowAt(int handle, std::int64_t offset) {
  WindowRead result;
  if (offset < 0 || offset > kLastReadableOffset) {
    result.status = kStatusNothingRead;  // nothing can lie there
    result.window.size = 0;
    return result;
  }
  SeekTo(handle, static_cast<std::int32_t>(offset + 1));
  std::string& buffer = Reader().readBuffer;
  buffer.assign(kHeaderWindowSize, static_cast<char>(kWindowFill));
  ReadOutcome outcome = ReadBytes(handle, buffer);
  result.status = outcome.errorCode;
  result.bytesRead = outcome.bytesRead;
  result.window = HeaderWindow::From(buffer);
  if (result.status == kStatusNothingRead && result.bytesRead != 0) {
    result.status = kStatusFound;
    result.window.CutTo(result.bytesRead);
  }
  return result;
}

// The file ended inside this header's name: the space fill would stand in
// for the name, so the header is taken for a bad one and the walk ends there
// (a cut end marker or deleted entry would otherwise be listed as a member).
bool NameCutByEndOfFile(ArchiveType type, const HeaderWindow& window) {
  if (window.size >= kHeaderWindowSize) return false;
  const MemberName name = MemberNameOf(type, window);
  const int wanted = name.length < 0 ? kPatternWidth : name.length;
  return static_cast<int>(name.stored.size()) < wanted;
}

bool CurrentMemberMatches(std::string_view pattern) {
  MemberName name = GetMemberName();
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

}  // namespace

void SetArchiveState(const ArchiveState& state) {
  ArchiveState& current = Reader().archive;
  current.handle = state.handle;
  current.type = state.type;
  current.pattern = PaddedPattern(state.pattern);
  current.header = state.header;
}

const ArchiveState& GetArchiveState() { return Reader().archive; }

void ResetArchiveReader() {
  CloseArchive();
  Reader() = ReaderState{};
}

int FindFirstMember(std::string_view archiveName, std::string_view pattern) {
  std::string searchPattern(pattern.substr(0, kPatternWidth));
  std::string name = ArchiveFileName(archiveName);
  ArchiveType type = ArchiveTypeFromName(AsciiCapitals(name));
  if (type == ArchiveType::None) return kStatusNoMember;

  int handle = 0;
  int openError = OpenFile(name, 0, 2, handle);
  if (openError != 0) return openError;

  ReaderState& reader = Reader();
  WindowRead first = ReadWindowAt(handle, 0);
  // A short first read is judged by the check, not by the read's status.
  int status = first.status;
  reader.open = true;
  SetArchiveState(ArchiveState{handle, type, searchPattern, first.window});

  std::int64_t current = 0;
  if (!PassesFirstHeaderCheck(type, first.window)) {
    status = kStatusNoMember;
  } else if (type == ArchiveType::Zoo) {
    current = ZooFirstEntryOffset(first.window);
    if (current <= 0) {
      status = kStatusNoMember;  // the directory would start at the archive header
    } else {
      WindowRead entry = ReadWindowAt(handle, current);
      status = entry.status;
      first.window = entry.window;
    }
  }

  if (status == kStatusFound && NameCutByEndOfFile(type, first.window)) status = kStatusNoMember;
  if (status == kStatusFound) {
    SetArchiveState(ArchiveState{handle, type, searchPattern, first.window});
    SeekTo(handle, static_cast<std::int32_t>(current + 1));
    if (!CurrentMemberMatches(searchPattern)) FindNextMember(status);
  }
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
  const std::string pattern = TrimmedPattern(reader.archive.pattern);
  bool found = false;
  while (status == kStatusFound && !found) {
    std::int64_t current = static_cast<std::int64_t>(GetFilePosition(handle)) - 1;
    std::int64_t next = NextHeaderOffset(type, reader.archive.header, current);
    // A header that does not lead forward would send the walk round in circles.
    if (next <= current) {
      status = kStatusNoMember;
      break;
    }
    WindowRead read = ReadWindowAt(handle, next);
    status = read.status;
    if (!PassesEndOfDirectoryCheck(type, read.window) || NameCutByEndOfFile(type, read.window))
      status = kStatusNoMember;
    if (status == kStatusFound) {
      reader.archive.header = read.window;
      SeekTo(handle, static_cast<std::int32_t>(next + 1));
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

MemberName GetMemberName() {
  const ArchiveState& state = Reader().archive;
  return MemberNameOf(state.type, state.header);
}

MemberDate GetMemberDate() {
  const ArchiveState& state = Reader().archive;
  return MemberDateOf(state.type, state.header);
}

MemberSizes GetMemberSizes() {
  const ArchiveState& state = Reader().archive;
  return MemberSizesOf(state.type, state.header);
}

}  // namespace blurby
