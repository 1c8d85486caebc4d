/*
 * Renames a file over an empty placeholder made for it, renames one path to another, or unlinks
 * one, with the last two turning errno into a DOS code.
 */
#include "platform/file_moves.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_error.h"

namespace blurby::platform {

std::optional<std::string> MoveToHiddenName(const std::string& name) {
  char pattern[] = ".blurby-aside-XXXXXX";
  // mkstemp creates the file as well as the name, so the name stays taken until the rename below
  // replaces it.
  const int fd = mkstemp(pattern);
  if (fd < 0) return std::nullopt;
  close(fd);
  if (std::rename(name.c_str(), pattern) != 0) {
    unlink(pattern);
    return std::nullopt;
  }
  return std::string(pattern);
}

int MoveFileTo(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return dos::kSuccess;
  return DosErrorFromErrno(errno, FileCall::Other);
}

int RemoveOwnFile(const std::string& name) {
  if (unlink(name.c_str()) == 0) return dos::kSuccess;
  return DosErrorFromErrno(errno, FileCall::Other);
}

}  // namespace blurby::platform
