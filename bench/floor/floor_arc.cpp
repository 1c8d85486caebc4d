// The floor for an ARC listing: a header before each member, a marker at the end.
#include "floor_list.h"

int main(int argc, char** argv) {
  const int fd = floor_list::OpenArchive(argc, argv);
  if (fd < 0) return 1;
  floor_list::Output out;
  floor_list::Header h;
  for (std::int64_t at = 0; h.ReadAt(fd, at) && h.Byte(0) == 26 && h.Byte(1) != 0;) {
    const void* nul = std::memchr(h.bytes + 2, 0, 13);
    const int length = nul ? static_cast<int>(static_cast<const unsigned char*>(nul) - (h.bytes + 2)) : 12;
    const auto packed = static_cast<std::int32_t>(h.Long(15));
    const bool shortHeader = h.Byte(1) == 1;
    out.DosDate(h.bytes + 2, length, shortHeader ? packed : static_cast<std::int32_t>(h.Long(25)), h.Word(19));
    at += (shortHeader ? 25 : 29) + static_cast<std::int64_t>(packed);
  }
  close(fd);
  return 0;
}
