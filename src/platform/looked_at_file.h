#pragma once
// Reading a file the program has looked at (FileLook, own_files.h) as that
// very file: opened once, without following a link, checked by its open
// descriptor to be the regular file looked at (the same device and inode),
// and read to its end from that descriptor, never through the name again. So
// a name swapped for a link or another file meanwhile (by anyone who may
// write the directory) gives nothing, and what is read is what was checked.
// Uses only the kernel.
#include <string>

#include "platform/own_files.h"

namespace blurby::platform {

enum class LookedAtRead {
  Read,         // `bytes` holds the whole file
  NotTheFile,   // a link, not a regular file, or another file than the one looked at
  Changed,      // the file's size or time of change moved while it was read
  Unreadable,   // it could not be opened or read (`error`)
};

struct LookedAtBytes {
  LookedAtRead end = LookedAtRead::Unreadable;
  std::string bytes;
  int error = 0;  // the errno value for Unreadable
};

LookedAtBytes ReadLookedAtFile(const std::string& path, const FileLook& looked);

}  // namespace blurby::platform
