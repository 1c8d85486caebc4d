/*
 * Lists, unpacks and checksums archive members through libarchive. Each of the three public
 * functions opens the file anew with OpenHandle and walks the headers from the front, with
 * OpenArchive ending handle and descriptor on every return. A member is known by its place in that
 * walk, so ListWithLibrary and ReadWithLibrary must count headers alike. Listing and reading
 * accept libarchive's warnings, while DigestWithLibrary gives up on anything less than a full,
 * clean pass.
 */
#include "batch/library_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/crc32.h"

namespace blurby {

namespace {

// Read in blocks of this size; a member is read in pieces of it too.
constexpr std::size_t kBlock = 64 * 1024;

// A libarchive handle and the file it reads, ended together.
struct OpenArchive {
  archive* handle = nullptr;
  int fd = -1;
  OpenArchive() = default;
  // A copy would free the handle and close the descriptor a second time.
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;
  // The handle goes first, while its descriptor is still open. archive_read_open_fd leaves the
  // descriptor to its caller, so it has to be closed here.
  ~OpenArchive() {
    if (handle != nullptr) archive_read_free(handle);
    if (fd >= 0) close(fd);
  }
};

// A handle for the formats and whole-file compressions read here, and no
// others: a filter that libarchive would run as an outside program (lzop,
// lrzip, ...) is never enabled. The file is opened here, so that a file that
// cannot be opened (`error` the errno value) is told apart from one that no
// format takes (`error` 0).
bool OpenHandle(const std::string& path, OpenArchive& open, std::string& problem, int& error) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  open.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat info {};
  if (open.fd < 0 || fstat(open.fd, &info) != 0) {
    error = errno;
    problem = std::strerror(error);
    return false;
  }
  // The check is made on the open descriptor, so it concerns the very file that is read, even if
  // the path is replaced meanwhile.
  if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
    problem = "not a regular file";
    return false;
  }
  // Non-blocking mode was wanted for the open alone; reads go back to the usual mode.
  fcntl(open.fd, F_SETFL, fcntl(open.fd, F_GETFL) & ~O_NONBLOCK);
  open.handle = archive_read_new();
  if (open.handle == nullptr) {
    error = ENOMEM;
    problem = "out of memory";
    return false;
  }
  archive* a = open.handle;
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  archive_read_support_filter_zstd(a);
  archive_read_support_format_7zip(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_gnutar(a);
  archive_read_support_format_cpio(a);
  archive_read_support_format_iso9660(a);
  archive_read_support_format_cab(a);
  // This form of the ZIP reader works from the central directory at the end of the file, so it
  // needs a file it can seek in.
  archive_read_support_format_zip_seekable(a);
  archive_read_support_format_lha(a);
  if (archive_read_open_fd(a, open.fd, kBlock) != ARCHIVE_OK) {
    // A read that failed is the system's; anything else is the bytes'.
    error = archive_errno(a) == EIO ? EIO : 0;
    const char* said = archive_error_string(a);
    problem = said != nullptr ? said : "no archive of a format read here";
    return false;
  }
  return true;
}

std::string ProblemOf(archive* a, const char* otherwise) {
  const char* said = archive_error_string(a);
  return said != nullptr && *said != '\0' ? std::string(said) : std::string(otherwise);
}

// The ISO image's root entry, which names no member.
bool IsRootEntry(std::string_view name) { return name == "." || name == "./"; }

std::string NameOf(archive_entry* entry) {
  // The conversion can fail when the stored bytes do not fit the character set; the raw bytes are
  // then taken. A caller therefore cannot count on UTF-8, and the name is empty when the entry has
  // none.
  const char* name = archive_entry_pathname_utf8(entry);
  if (name == nullptr) name = archive_entry_pathname(entry);
  return name != nullptr ? std::string(name) : std::string();
}

LibraryMember MemberOf(archive_entry* entry, std::size_t index) {
  LibraryMember member;
  member.index = index;
  member.name = NameOf(entry);
  member.sizeKnown = archive_entry_size_is_set(entry) != 0;
  // A negative size would become a huge number in the unsigned field, so it is raised to 0. An
  // unset size is 0 as well, and only `sizeKnown` tells it from an empty member.
  member.size = member.sizeKnown ? static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry))) : 0;
  member.hasTime = archive_entry_mtime_is_set(entry) != 0;
  member.modified = member.hasTime ? static_cast<std::int64_t>(archive_entry_mtime(entry)) : 0;
  const mode_t type = archive_entry_filetype(entry);
  member.regular = type == AE_IFREG;
  member.directory = type == AE_IFDIR;
  member.encrypted = archive_entry_is_encrypted(entry) != 0;
  return member;
}

}  // namespace

LibraryListing ListWithLibrary(const std::string& path) {
  LibraryListing listing;
  OpenArchive open;
  if (!OpenHandle(path, open, listing.problem, listing.error)) return listing;
  archive* a = open.handle;
  archive_entry* entry = nullptr;
  // The index counts every header, the skipped root entry included, because ReadWithLibrary counts
  // that way. When the root comes first, the first member listed has index 1.
  for (std::size_t index = 0;; ++index) {
    const int got = archive_read_next_header(a, &entry);
    if (got == ARCHIVE_EOF) {
      listing.end = LibraryEnd::Complete;
      return listing;
    }
    if (got == ARCHIVE_WARN || got == ARCHIVE_OK) {
      LibraryMember member = MemberOf(entry, index);
      if (!IsRootEntry(member.name)) listing.members.push_back(std::move(member));
      continue;
    }
    // No format took the file at all: it is no archive read here.
    listing.end = archive_format(a) != 0 ? LibraryEnd::Damaged : LibraryEnd::Unreadable;
    // Members listed before the failure stay in the result, so a damaged archive still shows its
    // readable part.
    listing.problem = ProblemOf(a, "the archive's directory cannot be read");
    return listing;
  }
}

// `limit` is the most bytes returned: a member of exactly that size ends as Read, and a larger one
// as TooLarge with its first `limit` bytes. There is no jump to a member; the headers before it
// are walked each time.
MemberBytes ReadWithLibrary(const std::string& path, std::size_t index, std::size_t limit) {
  MemberBytes result;
  int error = 0;
  OpenArchive open;
  if (!OpenHandle(path, open, result.problem, error)) return result;
  archive* a = open.handle;
  archive_entry* entry = nullptr;
  for (std::size_t at = 0;; ++at) {
    const int got = archive_read_next_header(a, &entry);
    if (got == ARCHIVE_EOF) {
      result.end = MemberReadEnd::NotFound;
      result.problem = "no such member";
      return result;
    }
    // Warnings pass here as they do in ListWithLibrary; stopping at one would make members
    // unreachable that the listing shows.
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      result.end = archive_format(a) != 0 ? MemberReadEnd::Damaged : MemberReadEnd::Unreadable;
      result.problem = ProblemOf(a, "the archive's directory cannot be read");
      return result;
    }
    if (at == index) break;
  }
  const LibraryMember member = MemberOf(entry, index);
  if (member.encrypted) {
    result.end = MemberReadEnd::Encrypted;
    result.problem = "the member is encrypted";
    return result;
  }
  if (!member.regular) {
    result.end = MemberReadEnd::NotRegular;
    result.problem = member.directory ? "the member is a folder" : "the member is not a regular file";
    return result;
  }
  std::string piece(kBlock, '\0');
  for (;;) {
    const la_ssize_t got = archive_read_data(a, piece.data(), piece.size());
    if (got == 0) break;
    if (got < 0) {
      const std::string said = ProblemOf(a, "the member cannot be unpacked");
      // The missing first letter lets the test match "Unsupported" and "unsupported". It is made
      // before the encryption test, which speaks for the archive as a whole and not for this
      // member.
      const bool unknownMethod = said.find("nsupported") != std::string::npos;
      result.end = unknownMethod ? MemberReadEnd::Unsupported
                   : archive_read_has_encrypted_entries(a) > 0 ? MemberReadEnd::Encrypted
                                                                : MemberReadEnd::Damaged;
      result.problem = said;
      // What was unpacked before the error is dropped, so a failed read never passes for a short
      // member.
      result.bytes.clear();
      return result;
    }
    // The stored bytes never exceed `limit`, so this cannot wrap. With a limit of 100000, a first
    // piece of 65536 leaves room for 34464; a second piece of 40000 is cut to that and ends the
    // read as TooLarge.
    const std::size_t room = limit - result.bytes.size();
    const auto size = static_cast<std::size_t>(got);
    result.bytes.append(piece, 0, std::min(room, size));
    if (size > room) {
      result.end = MemberReadEnd::TooLarge;
      result.problem = "the member is larger than " + std::to_string(limit) + " bytes";
      return result;
    }
  }
  result.end = MemberReadEnd::Read;
  return result;
}

// A result means that every header was read without even a warning, no member was encrypted and
// all file data unpacked. Anything else gives nothing, never a partial list that could be compared
// by mistake.
std::optional<std::vector<MemberDigest>> DigestWithLibrary(const std::string& path) {
  OpenArchive open;
  std::string problem;
  int error = 0;
  if (!OpenHandle(path, open, problem, error)) return std::nullopt;
  archive* a = open.handle;
  std::vector<MemberDigest> digests;
  std::string piece(kBlock, '\0');
  archive_entry* entry = nullptr;
  for (std::size_t index = 0;; ++index) {
    const int got = archive_read_next_header(a, &entry);
    if (got == ARCHIVE_EOF) return digests;
    if (got != ARCHIVE_OK) return std::nullopt;
    MemberDigest digest;
    digest.member = MemberOf(entry, index);
    if (digest.member.encrypted) return std::nullopt;
    if (digest.member.regular) {
      std::uint64_t total = 0;
      for (;;) {
        const la_ssize_t read = archive_read_data(a, piece.data(), piece.size());
        if (read < 0) return std::nullopt;
        if (read == 0) break;
        // The checksum so far is passed back in, so the pieces give the same value as the whole
        // member in one go. It lives in `digest`, which is new for each header.
        digest.crc = Crc32(std::string_view(piece.data(), static_cast<std::size_t>(read)), digest.crc);
        total += static_cast<std::uint64_t>(read);
      }
      // Data that ends early or runs past the size in the header counts as a failure, even when
      // libarchive reported none. Without a stored size there is nothing to compare.
      if (digest.member.sizeKnown && total != digest.member.size) return std::nullopt;
    }
    // The root entry is left out only after it has used up its index, so the indexes agree with
    // those of ListWithLibrary. Folders and other members that are not files stay in, with no data
    // read for them.
    if (!IsRootEntry(digest.member.name)) digests.push_back(std::move(digest));
  }
}

}  // namespace blurby
