#pragma once
// Files known by what they are, not only by their name: a file this run made
// is recognised by its device and inode, opened without following a link, and
// removed only while the name still leads to that very file. Names are passed
// to the kernel as they are (no letter-case matching here).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace blurby::platform {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool regular = false;  // a regular file (not a link, directory, device...)
  std::uint64_t size = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// What `path` names, without following a link; nothing when it is missing.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// A new file at `path` for writing, mode 0600; never an existing name or a
// link. A file descriptor, or -1.
int CreateOwnFile(const std::string& path);
// `path` opened for reading when it is a regular file, not through a link
// (and, when `expected` is given, that very file). A file descriptor, or -1.
int OpenRegularFile(const std::string& path, const std::optional<FileIdentity>& expected = std::nullopt);
// Writes all of it; false on a failure (a full disk).
bool WriteAll(int fd, const char* bytes, std::size_t count);
void CloseDescriptor(int fd);
// The names in a directory, "." and ".." left out; empty when unreadable.
std::vector<std::string> NamesIn(const std::string& directory);
// Removes `path` only while it is still the file `identity`. True when removed.
bool RemoveIfSame(const std::string& path, const FileIdentity& identity);
// Renames `from` to `to` unless `to` exists. 0 or the errno value.
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// `name` of the current directory as an absolute path.
std::string AbsolutePath(const std::string& name);

}  // namespace blurby::platform
