// The floor for an ARJ listing: the main header, then one header per member.
#include "floor_list.h"

int main(int argc, char** argv) {
  const int fd = floor_list::OpenArchive(argc, argv);
  if (fd < 0) return 1;
  floor_list::Output out;
  floor_list::Header h;
  for (std::int64_t at = 0; h.ReadAt(fd, at) && h.Word(0) == 0xEA60u && h.Word(2) != 0;) {
    const bool member = h.Byte(10) <= 1;
    if (member) {
      const int start = 4 + static_cast<int>(h.Byte(4));
      const unsigned char* name = h.bytes + (start < floor_list::kHeaderBytes ? start : 0);
      const void* nul = start < floor_list::kHeaderBytes
                            ? std::memchr(name, 0, static_cast<std::size_t>(floor_list::kHeaderBytes - start))
                            : nullptr;
      const int length = nul ? static_cast<int>(static_cast<const unsigned char*>(nul) - name) : 0;
      const auto size = static_cast<std::int32_t>(h.Long(20));
      if (h.Byte(7) == 2) {  // made on Unix: the date is a Unix time
        out.UnixDate(name, length, size, h.Long(12));
      } else {
        out.DosDate(name, length, size, h.Word(14));
      }
    }
    at += static_cast<std::int64_t>(h.Word(2)) + 10 + (member ? static_cast<std::int32_t>(h.Long(16)) : 0);
  }
  close(fd);
  return 0;
}
