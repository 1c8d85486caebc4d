#pragma once
// Putting a finished file in the place of another in one step, and what a
// replacement keeps of the file it replaces (mode, owner, group). The new
// file is made beside the old one (the same directory or a directory beside
// it, so the same file system): the names are exchanged at once, so that at
// every moment the old file or the new one is at the name, never neither.
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/own_files.h"

namespace blurby::platform {

struct FileOwnership {
  mode_t mode = 0;  // permission bits only
  uid_t owner = 0;
  gid_t group = 0;
};
// The mode, owner and group of `path`, looked at without following a link.
std::optional<FileOwnership> OwnershipOf(const std::string& path);
// Gives `path` that owner, group and mode (the owner only where this run may
// set it). 0 or the errno value of the mode's change.
int GiveOwnership(const std::string& path, const FileOwnership& ownership);

// `to` made to hold what `from` holds: a hard link where the file system
// allows one, else a copy (mode 0600). `to` must not exist. 0 or the errno
// value; nothing is left at `to` on failure.
int LinkOrCopy(const std::string& from, const std::string& to);

enum class SwapEnd {
  Swapped,      // `replacement` is now at `target`; what was there is at `replacement`
  TargetMoved,  // `target` was not the file `expected` (changed, gone, another): nothing moved
  Failed,       // the rename itself failed (see `error`): nothing moved
};
struct SwapResult {
  SwapEnd end = SwapEnd::Failed;
  int error = 0;  // errno value for Failed
};
// Puts `replacement` at `target` where `target` is still the file `expected`
// (device, inode, size, time of change); `expected.exists` false means
// `target` must still be free. The names are exchanged in one step and the
// file that came out is checked to be `expected`; when it is not (another
// program put a file there in the meantime), the exchange is undone. Where
// the file system cannot exchange names, `target` is checked and renamed
// over. Ending signals wait until it is done.
SwapResult SwapIntoPlace(const std::string& replacement, const std::string& target, const FileLook& expected);

}  // namespace blurby::platform
