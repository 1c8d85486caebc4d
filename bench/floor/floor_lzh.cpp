// The floor for an LZH listing: headers of level 0, 1 and 2.
#include "floor_list.h"

int main(int argc, char** argv) {
  const int fd = floor_list::OpenArchive(argc, argv);
  if (fd < 0) return 1;
  floor_list::Output out;
  floor_list::Header h;
  for (std::int64_t at = 0; h.ReadAt(fd, at) && h.Byte(2) == '-';) {
    const bool level2 = h.Byte(20) == 2;
    const std::int64_t headerSize = level2 ? h.Word(0) : h.Byte(0) + 2;
    if (headerSize == (level2 ? 0 : 2)) break;  // the end marker
    const auto size = static_cast<std::int32_t>(h.Long(11));
    if (level2) {
      // The name is the extended header of type 1; each one ends with the
      // size of the next.
      const unsigned char* name = nullptr;
      int length = 0;
      int extSize = static_cast<int>(h.Word(24));
      for (int ext = 26; extSize >= 3 && ext < h.size; ) {
        if (h.Byte(ext) == 1) {
          name = h.bytes + ext + 1;
          length = extSize - 3;
          break;
        }
        const int next = static_cast<int>(h.Word(ext + extSize - 2));
        ext += extSize;
        extSize = next;
      }
      if (name) out.UnixDate(name, length, size, h.Long(15));
    } else {
      out.DosDate(h.bytes + 22, static_cast<int>(h.Byte(21)), size, h.Word(17));
    }
    at += headerSize + static_cast<std::int32_t>(h.Long(7));
  }
  close(fd);
  return 0;
}
