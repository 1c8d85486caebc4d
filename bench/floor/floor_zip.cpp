// The floor for a ZIP listing: local headers, one after the other.
#include "floor_list.h"

int main(int argc, char** argv) {
  const int fd = floor_list::OpenArchive(argc, argv);
  if (fd < 0) return 1;
  floor_list::Output out;
  floor_list::Header h;
  for (std::int64_t at = 0; h.ReadAt(fd, at) && h.Long(0) == 0x04034b50u;) {
    out.DosDate(h.bytes + 30, static_cast<int>(h.Byte(26)), static_cast<std::int32_t>(h.Long(22)), h.Word(12));
    at += 30 + static_cast<std::int64_t>(h.Word(26)) + h.Word(28) + static_cast<std::int32_t>(h.Long(18));
  }
  close(fd);
  return 0;
}
