#pragma once
// A regular file opened for reading at 0-based positions, owned by the one
// object that opened it: no handle table, no file pointer and nothing else
// shared with other files, so objects in different threads never meet. The
// name is found as the DOS-style file layer finds it (platform/dos_files.h:
// case-insensitive, regular files only) and errors are its DOS codes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"

namespace blurby::platform {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

  // Closes what was open, then opens `name`: 0, or the code OpenFileHandle
  // gives for reading (2, 3, 5 for a directory or device, ...).
  int Open(std::string_view name);
  bool IsOpen() const { return fd_ >= 0; }
  // Up to `count` bytes at `offset`; fewer at the end of the file.
  ReadResult ReadAt(std::uint64_t offset, char* destination, std::size_t count) const;
  // The file's length now.
  LengthResult Length() const;
  void Close();

 private:
  int fd_ = -1;
};

// True when `name` opens for reading (FileExists of the binary file layer,
// without taking a handle).
bool ReadableFileExists(std::string_view name);

}  // namespace blurby::platform
