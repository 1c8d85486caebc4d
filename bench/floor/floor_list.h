#pragma once
// What every floor lister shares: the only work a listing cannot avoid, done
// as plainly as it can be. Open the archive, read each header, format the
// line `blurby --list` prints, write the lines in 64 KiB blocks. No checks
// beyond what finds the end of the directory, no allocation, nothing kept
// between headers. The benchmark compares blurby with these programs; names
// are passed through as bytes (the benchmark's archives hold ASCII names),
// control bytes shown as "?".
//
// Reads: a header far from the one before is read alone, 128 bytes at its own
// position (the members' data between is never read); a header close behind
// the one before is read with the ones that follow, 64 KiB at once, and those
// lying inside that block cost no read at all. The cheapest pattern for both
// kinds of archive: few reads for small members, few bytes for large ones.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace floor_list {

constexpr int kHeaderBytes = 128;

struct Header {
  const unsigned char* bytes = nullptr;  // this header's bytes, kHeaderBytes of them
  int size = 0;                          // how many of them came from the file

  // Makes the header at `offset` current; false when nothing is there.
  bool ReadAt(int fd, std::int64_t offset) {
    if (offset < 0) return false;
    const bool nearPrevious = previous_ >= 0 && offset - previous_ < kCloseBehind;
    previous_ = offset;
    if (offset < blockStart_ || offset + kHeaderBytes > blockStart_ + blockSize_) {
      const std::size_t want = nearPrevious ? kBlockBytes : kHeaderBytes;
      const ssize_t n = pread(fd, block_, want, static_cast<off_t>(offset));
      blockStart_ = offset;
      blockSize_ = n > 0 ? n : 0;
      // Past the file's end the header reads as 0, as far as a name may reach.
      std::memset(block_ + blockSize_, 0, kHeaderBytes + kSlack);
    }
    bytes = block_ + (offset - blockStart_);
    const std::int64_t left = blockStart_ + blockSize_ - offset;
    size = left < kHeaderBytes ? static_cast<int>(left) : kHeaderBytes;
    return size > 0;
  }
  unsigned Byte(int at) const { return at < kHeaderBytes ? bytes[at] : 0u; }
  unsigned Word(int at) const { return Byte(at) | (Byte(at + 1) << 8); }
  std::uint32_t Long(int at) const { return Word(at) | (static_cast<std::uint32_t>(Word(at + 2)) << 16); }

 private:
  static constexpr std::int64_t kCloseBehind = 4096;
  static constexpr std::size_t kSlack = 16;  // a name near a header's end is read as 12 bytes
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  unsigned char block_[kBlockBytes + kHeaderBytes + kSlack];
  std::int64_t blockStart_ = 0;
  std::int64_t blockSize_ = 0;
  std::int64_t previous_ = -1;
};

class Output {
 public:
  ~Output() { Flush(); }

  // One member's line: name (12), two spaces, size (7), a space, the date.
  // A member without a name is not listed.
  void Line(const unsigned char* name, int length, std::int32_t size, int month, int day, int year) {
    if (length <= 0) return;
    if (used_ + 40 > sizeof buffer_) Flush();
    char* out = buffer_ + used_;
    if (length > 12) length = 12;
    if (length < 0) length = 0;
    for (int i = 0; i < 12; ++i) {
      const unsigned char c = i < length ? name[i] : ' ';
      *out++ = c < 32 || c == 127 ? '?' : static_cast<char>(c);
    }
    *out++ = ' ';
    *out++ = ' ';
    out = Size(out, size);
    *out++ = ' ';
    if (month == 0) Today(month, day, year);
    out = Pair(out, month);
    *out++ = '/';
    out = Pair(out, day);
    *out++ = '/';
    out = Pair(out, year % 100);
    *out++ = '\n';
    used_ = static_cast<std::size_t>(out - buffer_);
  }

  void DosDate(const unsigned char* name, int length, std::int32_t size, unsigned word) {
    Line(name, length, size, static_cast<int>((word >> 5) & 15), static_cast<int>(word & 31),
         static_cast<int>((word >> 9) + 1980));
  }

  void UnixDate(const unsigned char* name, int length, std::int32_t size, std::uint32_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&when, &local);
    Line(name, length, size, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  }

  void Flush() {
    const char* at = buffer_;
    while (used_ > 0) {
      const ssize_t n = write(STDOUT_FILENO, at, used_);
      if (n <= 0) break;
      at += n;
      used_ -= static_cast<std::size_t>(n);
    }
    used_ = 0;
  }

 private:
  static char* Pair(char* out, int value) {
    if (value < 0) value = -value;
    *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
  }

  // Right-aligned in 7; longer sizes as "%" and their last six digits.
  static char* Size(char* out, std::int32_t size) {
    char digits[12];
    int n = 0;
    const bool negative = size < 0;
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(size) : static_cast<std::uint32_t>(size);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (n + (negative ? 1 : 0) > 7) {
      *out++ = '%';
      for (int i = 5; i >= 0; --i) *out++ = i < n ? digits[i] : '0';
      return out;
    }
    for (int pad = 7 - n - (negative ? 1 : 0); pad > 0; --pad) *out++ = ' ';
    if (negative) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    return out;
  }

  static void Today(int& month, int& day, int& year) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    month = local.tm_mon + 1;
    day = local.tm_mday;
    year = local.tm_year + 1900;
  }

  char buffer_[64 * 1024];
  std::size_t used_ = 0;
};

// Opens the archive named on the command line; -1 after a usage message.
inline int OpenArchive(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ARCHIVE\n", argv[0]);
    return -1;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) std::perror(argv[1]);
  return fd;
}

}  // namespace floor_list
