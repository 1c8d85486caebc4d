#pragma once
// Removing a directory with everything in it, never following a link: the
// one removal the private directories of a run use, both while the program
// runs (private_dir.h) and from a fatal signal's handler (signal_cleanup.h).
// Only async-signal-safe system calls.
#include <sys/types.h>

namespace blurby::platform {

// The mark a run's private directory holds from its first moment to its last
// (private_dir.h). A removal takes it away last of all, once nothing else is
// left, so that a removal cut short (a SIGKILL midway) leaves a directory
// that a later start still knows as the run's and finishes.
inline constexpr char kRunDirectoryMark[] = ".blurby-mark";

// Removes `path` and everything in it (two levels of subdirectories, enough
// for what archivers extract there). 0 or an errno value.
int RemoveTreeNow(const char* path);

// Removes the directory `name` of the directory open as `parentFd`, and
// everything in it, only while it is the directory `device`/`inode` (opened
// without following a link and checked by its descriptor). 0, ESTALE when
// the name leads to anything else (which stays), or an errno value.
int RemoveTreeAt(int parentFd, const char* name, dev_t device, ino_t inode);

}  // namespace blurby::platform
