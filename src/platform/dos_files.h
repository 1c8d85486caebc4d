#pragma once
// Files with DOS semantics on Linux. Names are resolved case-insensitively (an
// exact-case name wins); read-only means the owner's write bit is clear and is
// enforced here even for root; only regular files open; handles are small
// numbers of this layer (5 and up, so they never collide with the standard
// DOS handles 0-4); every failure is a DOS error code (platform/dos_error.h).
// Nothing here prompts, prints or stops the program.
//
// A name is used up to its first NUL, as the operating system would see it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace blurby::platform {

namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;  // a name starting with '.'
inline constexpr std::uint8_t kSystem = 0x04;  // never set on Linux
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;  // set on every regular file
}  // namespace attr
// Normal, read-only, hidden, system and archive files; no directories.
inline constexpr std::uint8_t kAllFiles = 0x27;

inline constexpr int kFirstFileHandle = 5;
inline constexpr int kMaxOpenFiles = 64;

struct ResolvedName {
  std::string path;      // the name to give the kernel
  int missingError = 0;  // 0 when it exists; 2 (file) or 3 (directory) when not
};
// Finds the real spelling of `name`, component by component: the exact
// spelling when it exists, otherwise the first (in byte order) that differs
// from it only in ASCII letter case.
ResolvedName ResolveFileName(std::string_view name);

// Access 0 read, 1 write, 2 read/write. Share 0 compatibility, 1 deny all,
// 2 deny write, 3 deny read, 4 deny none. Linux has no mandatory sharing, so
// the deny modes are kept among this program's own handles only: an open that
// a handle already open on the same file forbids (or that would forbid that
// handle) fails with 32; compatibility mode behaves as deny none.
struct OpenResult {
  int handle = 0;  // 0 on failure
  int error = 0;
};
OpenResult OpenFileHandle(std::string_view name, int access, int share);
// Gives an already open regular file a handle of this layer (for reading
// only, compatibility mode); the handle owns `fd` from then on, also on failure.
OpenResult AdoptFileHandle(int fd);

struct ReadResult {
  std::size_t bytes = 0;
  int error = 0;
};
// Reads up to `count` bytes at the handle's position into `destination` and
// advances the position; only delivered bytes are written. Fewer bytes than
// asked for means the end of the file.
ReadResult ReadFileHandle(int handle, char* destination, std::size_t count);
// Reads up to `count` bytes at the handle's position with reads of just that
// size, outside the handle's read window, and advances the position: for
// small reads far apart (archive headers), where refilling the window would
// read 64 KiB at each.
ReadResult ReadFileHandleDirect(int handle, char* destination, std::size_t count);
// Reads up to `count` bytes of the open descriptor `fd` at 0-based `offset`
// (pread until they came, the file ended or the read failed): the one read
// under every handle and every reader that owns its descriptor. Safe to call
// from several threads at once.
ReadResult ReadFileAt(int fd, std::uint64_t offset, char* destination, std::size_t count);
// Bytes this layer has read from files since the program started or the
// count was reset (tests hold reads to what they should cost); ReadFileAt's
// reads from every thread count.
struct FileReadCount {
  std::uint64_t reads = 0;
  std::uint64_t bytes = 0;
};
FileReadCount FileReadsSoFar();
void ResetFileReadCount();
// Sets the 0-based position; beyond the end is allowed.
int SeekFileHandle(int handle, std::uint64_t offset);
struct PositionResult {
  std::uint64_t offset = 0;
  int error = 0;
};
PositionResult FileHandlePosition(int handle);
// The file's length in bytes now.
struct LengthResult {
  std::uint64_t length = 0;
  int error = 0;
};
LengthResult FileHandleLength(int handle);
int CloseFileHandle(int handle);
bool IsOpenFileHandle(int handle);
// Closes every handle this layer gave out (tests start from none).
void CloseAllFileHandles();

// Deletes a file. Directories and read-only files are refused with 5.
int RemoveFile(std::string_view name);

// Attributes of a name as find-first would show them; error 2/3 when missing.
struct FileAttributes {
  std::uint8_t attributes = 0;
  int error = 0;
};
FileAttributes GetFileAttributes(std::string_view name);

struct FoundFile {
  std::string name;  // the real, whole name
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
};

// Find-first / find-next over one directory, in directory order. The pattern
// may carry a directory part ("sub/*.ZIP"); its last component is matched with
// MatchFileName. Normal, read-only and archive files are always found; hidden,
// system and directory entries only when their bits are in the mask. "." and
// "..", devices, pipes and sockets are never found.
class FileSearch {
 public:
  FileSearch() = default;
  ~FileSearch();
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // 0 and Found() set, or 18 when nothing matches, or the failure's code.
  int First(std::string_view pattern, std::uint8_t attributeMask);
  // 0 and Found() set, or 18 after the last match, or the failure's code.
  int Next();
  const FoundFile& Found() const { return found_; }

 private:
  void Close();

  void* directory_ = nullptr;  // DIR*
  std::string namePattern_;
  std::uint8_t mask_ = 0;
  FoundFile found_;
};

}  // namespace blurby::platform
