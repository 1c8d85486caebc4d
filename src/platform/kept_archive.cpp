#include "platform/kept_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/own_files.h"

namespace blurby::platform {

namespace {

RecordEntry EntryOf(const KeptArchive& kept) {
  RecordEntry entry;
  entry.kind = RecordKind::ArchiveCopy;
  entry.path = kept.copy;
  entry.other = kept.archive;
  entry.file = kept.before;
  entry.number = static_cast<std::int64_t>(kept.copyInode);
  return entry;
}

// A whole copy of `from` at `to` (new), with its time of change. 0 or errno.
int CopyWhole(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = CreateOwnFile(to);
  if (out < 0) {
    const int error = errno;
    close(in);
    return error;
  }
  int error = CopyDescriptor(in, out);
  struct stat info {};
  if (error == 0 && fstat(in, &info) == 0) {
    const timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(out, times);
    fchmod(out, info.st_mode & 07777);
    if (fsync(out) != 0) error = errno;
  }
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  if (error != 0) unlink(to.c_str());
  return error;
}

}  // namespace

std::optional<KeptArchive> KeepArchiveCopy(const std::string& archive, const std::string& directory, int& error) {
  error = 0;
  KeptArchive kept;
  kept.archive = AbsoluteRealPath(archive);
  kept.before = RecordedFile::Of(kept.archive);
  if (!kept.before.exists()) return std::nullopt;
  const std::size_t slash = kept.archive.find_last_of('/');
  kept.copy = AbsolutePath(directory) + "/" + kept.archive.substr(slash + 1);
  // Always a copy, never a hard link: an archiver that finds its archive
  // linked rewrites it in place to keep the links (Info-ZIP zip does), and
  // a link would change with it. Recorded first (its inode still unknown: the
  // archive's), so that a run killed now has it named.
  kept.copyInode = kept.before.inode;
  Record(EntryOf(kept));
  error = CopyWhole(kept.archive, kept.copy);
  if (error == 0) {
    kept.copyInode = RecordedFile::Of(kept.copy).inode;
    if (RecordedFile::Of(kept.archive).unchangedFrom(kept.before) && Record(EntryOf(kept))) return kept;
    unlink(kept.copy.c_str());
    error = EAGAIN;  // changed while it was copied
  }
  RecordGone(EntryOf(kept));
  return std::nullopt;
}

KeptArchiveEnd RestoreArchiveIfNeeded(const KeptArchive& kept, bool confirmed) {
  const RecordedFile now = RecordedFile::Of(kept.archive);
  if (confirmed || now.unchangedFrom(kept.before)) {
    DropArchiveCopy(kept);
    return KeptArchiveEnd::Kept;
  }
  const RecordedFile copy = RecordedFile::Of(kept.copy);
  const bool whole = copy.inode == kept.copyInode && copy.size == kept.before.size &&
                     copy.modifiedNs == kept.before.modifiedNs;
  if (!whole || std::rename(kept.copy.c_str(), kept.archive.c_str()) != 0) return KeptArchiveEnd::Lost;
  RecordGone(EntryOf(kept));
  return KeptArchiveEnd::PutBack;
}

void DropArchiveCopy(const KeptArchive& kept) {
  unlink(kept.copy.c_str());
  RecordGone(EntryOf(kept));
}

}  // namespace blurby::platform
