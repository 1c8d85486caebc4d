// Fuzzes the archive directory reader: the header rules over the input as a
// window, and whole walks of an ArchiveReader over the input as an archive
// file of each type. Whatever the bytes, nothing may read outside its window,
// crash, or walk without end; every walk moves forward through the file and
// its typed end agrees with what it found.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "archives/entry_format.h"
#include "archives/header_rules.h"
#include "archives/zip_directory.h"

namespace {

// A directory of this run's own, removed at exit.
char workDirectory[] = "/tmp/blurby-fuzz-XXXXXX";

const char* WorkDirectory() {
  static const bool made = [] {
    if (mkdtemp(workDirectory) == nullptr) return false;
    std::atexit([] { rmdir(workDirectory); });
    return true;
  }();
  return made ? workDirectory : "/tmp";
}

constexpr const char* kNames[] = {"F.ARC", "F.LZH", "F.ZIP", "F.ZOO", "F.ARJ", "F.PAK"};

bool WriteArchive(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

void CheckRules(std::string_view bytes) {
  blurby::HeaderWindow window = blurby::HeaderWindow::From(bytes);
  for (int code = 0; code <= 5; ++code) {
    auto type = static_cast<blurby::ArchiveType>(code);
    blurby::MemberName name = blurby::MemberNameOf(type, window);
    if (name.text.size() > 12 || name.stored.size() > static_cast<std::size_t>(window.size)) __builtin_trap();
    (void)blurby::PassesFirstHeaderCheck(type, window);
    (void)blurby::PassesEndOfDirectoryCheck(type, window);
    (void)blurby::NextHeaderOffset(type, window, 0);
    (void)blurby::MemberDateOf(type, window);
    (void)blurby::MemberSizesOf(type, window);
    (void)blurby::HeaderLength(type, window);
    (void)blurby::IsEndOfDirectory(type, window);
  }
  // The ZIP records read at the end of an archive, from the same bytes.
  blurby::ZipEndRecord end;
  if (blurby::FindZipEndRecord(bytes, 0, end)) {
    (void)blurby::ApplyZip64EndRecord(bytes, 0, end);
    std::uint64_t start = 0;
    std::uint64_t leading = 0;
    if (blurby::LocateZipDirectory(end, start, leading) && start > end.directoryEnd) __builtin_trap();
  }
  std::vector<blurby::ZipDirectoryMember> members;
  if (blurby::ParseZipDirectory(bytes, 0, members).used > bytes.size()) __builtin_trap();
  (void)blurby::ZipDirectoryIsWhole(bytes);
}

bool Damaged(blurby::WalkReason reason) {
  using blurby::WalkReason;
  return reason == WalkReason::CutHeader || reason == WalkReason::BadCheck ||
         reason == WalkReason::BadOffset || reason == WalkReason::ReadError;
}

// One reader walks the file member by member, then counts and reads its
// entry table as the interactive list does.
void WalkWhole(const std::string& path, std::size_t fileSize) {
  blurby::ArchiveReader reader;
  int status = reader.FindFirst(path, blurby::kAllMembers);
  std::uint64_t found = 0;
  std::int64_t last = -1;
  while (status == blurby::kStatusFound) {
    ++found;
    const std::int64_t at = reader.HeaderOffset();
    if (at <= last || at < 0 || static_cast<std::uint64_t>(at) >= fileSize) __builtin_trap();
    last = at;
    (void)reader.Sizes();
    (void)reader.Crc();
    (void)reader.Host();
    (void)reader.Flags();
    reader.FindNext(status);
  }
  const blurby::WalkOutcome outcome = reader.Outcome();
  if (outcome.members != found || outcome.end == blurby::WalkEnd::Walking) __builtin_trap();
  if (outcome.end == blurby::WalkEnd::Damaged && (found == 0 || !Damaged(outcome.reason))) __builtin_trap();
  if (outcome.end == blurby::WalkEnd::EndOfDirectory && outcome.reason != blurby::WalkReason::EndOfDirectory)
    __builtin_trap();
  if (reader.IsOpen()) reader.Close();

  const std::optional<int> counted = blurby::CountEntries(reader, path);
  if (counted.has_value() != (found > 0)) __builtin_trap();
  if (counted) {
    if (*counted < 1 || *counted > blurby::kMaxArchiveEntries) __builtin_trap();
    const std::optional<std::vector<blurby::ArchiveEntry>> entries = blurby::ReadEntries(reader, path, *counted);
    if (!entries || entries->size() != static_cast<std::size_t>(*counted)) __builtin_trap();
    for (const blurby::ArchiveEntry& entry : *entries) {
      if (blurby::FormatEntryLine(entry).size() != 32) __builtin_trap();
    }
  }
  if (reader.IsOpen()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRules(bytes);

  // The first byte picks the archive type; the rest is the file.
  const std::string path = std::string(WorkDirectory()) + "/" + kNames[data[0] % 6];
  if (!WriteArchive(path, bytes.substr(1))) return 0;
  WalkWhole(path, bytes.size() - 1);
  unlink(path.c_str());
  return 0;
}
