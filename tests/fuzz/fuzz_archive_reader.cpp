// Fuzzes the archive directory reader: the header rules over the input as a
// window, and whole walks over the input as an archive file of each type.
// Whatever the bytes, nothing may read outside its window, crash, or walk
// without end.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_entries.h"
#include "shell/entry_table.h"
#include "shell/find_description.h"
#include "shell/program_reader.h"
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
  if (blurby::FindZipEndRecord(bytes, 0, end)) (void)blurby::ApplyZip64EndRecord(bytes, end);
  std::vector<blurby::ZipDirectoryMember> members;
  if (blurby::ParseZipDirectory(bytes, 0, members) > bytes.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRules(bytes);

  // The first byte picks the archive type; the rest is the file.
  const std::string path = std::string(WorkDirectory()) + "/" + kNames[data[0] % 6];
  if (!WriteArchive(path, bytes.substr(1))) return 0;
  blurby::EntryCount counted = blurby::CountArchiveEntries(path, nullptr);
  if (counted.status == 0) {
    if (counted.count < 1 || counted.count > blurby::kMaxArchiveEntries) __builtin_trap();
    for (const blurby::ArchiveEntry& entry :
         blurby::ReadArchiveEntries(path, counted.count, nullptr)) {
      if (blurby::FormatEntryLine(entry).size() != 32) __builtin_trap();
    }
  }
  unlink(path.c_str());
  blurby::ResetArchiveReader();
  return 0;
}
