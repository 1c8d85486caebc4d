#pragma once
// Byte-level file access for the archive directory reader. Positions are
// 1-based (the first byte of a file is position 1). Error codes: 0 success, a
// positive DOS error code (2 file not found, 3 path not found, 5 access
// denied, ...), -1 from ReadBytes for a short read. Nothing here ever stops the
// program or shows anything.
#include <cstdint>
#include <string>
#include <string_view>

namespace blurby {

// True when the file can be opened for reading. An empty name gives false; a
// name is used whole, up to a NUL it may hold (names here are not limited to
// the 79 characters of DOS, so a long path never opens a shorter one).
bool FileExists(std::string_view name);

// Opens an existing file. Access 0 read, 1 write, 2 read/write; Share 0
// compatibility, 1 deny all, 2 deny write, 3 deny read, 4 deny none. Returns the
// error code; `handle` is the new handle (never 0) or 0 on failure.
int OpenFile(std::string_view name, int access, int share, int& handle);

struct ReadOutcome {
  int bytesRead = 0;
  int errorCode = 0;  // 0 when the buffer was filled, -1 when fewer bytes came
};
// Reads buffer.size() bytes at the file pointer into the buffer's storage; the
// buffer's length never changes and bytes not delivered keep their old value.
ReadOutcome ReadBytes(int handle, std::string& buffer);

// Moves the file pointer to 1-based `position` (beyond the end is allowed).
// Positions are 64-bit: archives of more than 2 or 4 GiB are common.
void SeekTo(int handle, std::int64_t position);
// The file pointer as a 1-based position.
std::int64_t GetFilePosition(int handle);
// The file's length in bytes, or -1 when it cannot be learned.
std::int64_t GetFileLength(int handle);
// Closes a handle that OpenFile gave; returns the error code.
int CloseHandle(int handle);

}  // namespace blurby
