/*
 * Gets one member's bytes by a route chosen from the archive's format: libarchive inside the
 * process, a child program whose standard output is captured, or arj, which unpacks into a
 * directory. ReadMember turns away what the listing rules out before a route starts. The routes
 * here that run a program find it on the path, make a Scratch directory, run it under a
 * process-wide lock, and only then judge its output and exit status. Results are built by Failure
 * and Bytes, so the limit is applied in one way to whatever was read.
 */
#include "batch/member_source.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "batch/foreign_member.h"
#include "batch/reader_program_lock.h"
#include "platform/child_process.h"
#include "platform/child_stream.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/tree_removal.h"

namespace blurby {

namespace {

MemberRead Failure(MemberFailure failure, std::string detail = {}) {
  MemberRead read;
  read.failure = failure;
  read.detail = std::move(detail);
  return read;
}

// Sets TooLarge when more than `limit` bytes came (the bytes are kept).
MemberRead Bytes(std::string bytes, std::size_t limit) {
  MemberRead read;
  read.bytes = std::move(bytes);
  // The one byte past the limit proves the excess. With a limit of 10, 10 bytes pass as the whole
  // member, while 16 are cut to 11 and marked TooLarge.
  if (read.bytes.size() > limit) {
    read.bytes.resize(limit + 1);
    read.failure = MemberFailure::TooLarge;
  }
  return read;
}

// What the listing already says makes a read pointless.
std::optional<MemberRead> RefusedByListing(const ListedMember& member) {
  // The kind is tested first, so an encrypted entry that is no regular file is reported as
  // NotRegular.
  if (member.kind != MemberKind::File) return Failure(MemberFailure::NotRegular, "not a regular file");
  if (member.encrypted) return Failure(MemberFailure::Encrypted, "encrypted");
  return std::nullopt;
}

// ---- libarchive ----------------------------------------------------------

struct ArchiveHandle {
  // Owns the handle: the destructor frees it on each early return, which also closes the archive.
  // ReadThroughLibarchive may put a new handle here after freeing the old one.
  archive* a = archive_read_new();
  ~ArchiveHandle() { archive_read_free(a); }
};

// libarchive gives a null text when it has recorded no error, and a std::string must not be built
// from null.
std::string ErrorText(archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "cannot be read";
}

// The entry for `member`: the one at its position when the names agree,
// else the first of its name.
MemberRead ReadThroughLibarchive(const std::string& path, BatchFormat format, const ListedMember& member,
                                 std::size_t limit, bool streamed = false) {
  ArchiveHandle handle;
  // Just one format is enabled, so a file of another format is not read as something else. The
  // seekable ZIP reader goes by the central directory at the end of the file, the streamable one
  // by the local headers from the front.
  if (format == BatchFormat::Zip && streamed) {
    archive_read_support_format_zip_streamable(handle.a);
  } else if (format == BatchFormat::Zip) {
    archive_read_support_format_zip_seekable(handle.a);
  } else {
    archive_read_support_format_lha(handle.a);
  }
  if (archive_read_open_filename(handle.a, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    return Failure(MemberFailure::CannotOpen, ErrorText(handle.a));
  }
  archive_entry* entry = nullptr;
  std::size_t index = 0;
  // Stays empty until the entry is found. The loops stop right on that entry, so `entry` and the
  // handle's position still belong to it when its data is read below.
  std::optional<std::size_t> wanted;
  int result = ARCHIVE_OK;
  // Two passes at most: the first looks for the position, the second (only
  // when the position's name differed) for the name.
  for (int pass = 0; pass < 2 && !wanted; ++pass) {
    if (pass == 1) {
      // libarchive reads forward only, so starting again takes a new handle, with its format
      // enabled again and the file reopened.
      archive_read_free(handle.a);
      handle.a = archive_read_new();
      if (format == BatchFormat::Zip && streamed) archive_read_support_format_zip_streamable(handle.a);
      else if (format == BatchFormat::Zip) archive_read_support_format_zip_seekable(handle.a);
      else archive_read_support_format_lha(handle.a);
      if (archive_read_open_filename(handle.a, path.c_str(), 64 * 1024) != ARCHIVE_OK)
        return Failure(MemberFailure::CannotOpen, ErrorText(handle.a));
      index = 0;
    }
    while ((result = archive_read_next_header(handle.a, &entry)) == ARCHIVE_OK || result == ARCHIVE_WARN) {
      const char* name = archive_entry_pathname(entry);
      const bool sameName = name != nullptr && member.storedName == name;
      // The first pass needs both position and name to agree. For names a, b, a and a member "a"
      // at index 2, entry 0 is passed over and entry 2 is taken; the second pass would take entry
      // 0.
      if (sameName && (pass == 1 || index == member.index)) {
        wanted = index;
        break;
      }
      // The position is reached but the name differs. `result` is still OK or WARN here, so the
      // check after the loop does not call it damage and the second pass begins.
      if (pass == 0 && index >= member.index) break;
      ++index;
    }
    // The end of the archive is no error at this point: an archive with fewer entries than the
    // index still gets its search by name.
    if (!wanted && result != ARCHIVE_OK && result != ARCHIVE_WARN && result != ARCHIVE_EOF)
      return Failure(MemberFailure::Damaged, ErrorText(handle.a));
  }
  if (!wanted) return Failure(MemberFailure::NotFound, "no such member");
  // The entry's own header is asked too, since it may show what the listing did not.
  if (archive_entry_is_encrypted(entry)) return Failure(MemberFailure::Encrypted, "encrypted");
  if (archive_entry_filetype(entry) != AE_IFREG) return Failure(MemberFailure::NotRegular, "not a regular file");
  std::string bytes;
  char buffer[16 * 1024];
  // Reading goes on at exactly `limit` bytes, because only a further read tells a whole member
  // from a longer one. With a limit of 65536 and full buffers of 16384, four reads give 65536 and
  // the fifth decides. The surplus, at most one buffer, is cut by Bytes.
  while (bytes.size() <= limit) {
    const la_ssize_t got = archive_read_data(handle.a, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // Encryption may come to light only when the data is read. The second call returns a
      // negative number when it cannot tell, hence the test for more than 0.
      if (archive_entry_is_encrypted(entry) || archive_read_has_encrypted_entries(handle.a) > 0)
        return Failure(MemberFailure::Encrypted, "encrypted");
      return Failure(MemberFailure::Damaged, ErrorText(handle.a));
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return Bytes(std::move(bytes), limit);
}

// ---- programs ------------------------------------------------------------

// A directory of this call's own, removed when it ends.
class Scratch {
 public:
  // With no parent the directory belongs to a PrivateDir, otherwise it is made inside the parent.
  // Failure leaves the path empty, which callers must test before they use it.
  explicit Scratch(const std::string& parent) {
    if (parent.empty()) {
      owned_ = platform::PrivateDir::Make();
      if (owned_) path_ = owned_->Path();
      return;
    }
    std::string pattern = parent + "/m-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      made_ = true;
    }
  }
  ~Scratch() {
    // Only a directory made here by mkdtemp is removed here; the other kind is left to its
    // PrivateDir.
    if (made_) platform::RemoveTreeNow(path_.c_str());
  }
  // A copy would remove the same directory a second time, perhaps while the first object still
  // uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::optional<platform::PrivateDir> owned_;
  std::string path_;
  bool made_ = false;
};

// Up to `limit` + 1 bytes of a regular file (not followed through a link).
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) {
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a fifo. The type is then
  // checked on the descriptor, so it is the type of the very file that was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat look {};
  if (fstat(fd, &look) != 0 || !S_ISREG(look.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // Room for one byte more than the limit, so that Bytes can see that a file is too large.
  std::string bytes(limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

// Member names that a program would take as a pattern or an option.
bool PassableName(std::string_view name, std::string_view wildcards) {
  // True when the name can be given as it stands. A leading '-' could be read as an option, and a
  // NUL would end the argument early, since program arguments are C strings. Each caller passes
  // the wildcards of its own program.
  return !name.empty() && name.front() != '-' && name.find_first_of(wildcards) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Runs `program` with `args` in `directory` and reads its standard output up
// to `limit` + 1 bytes; the child is stopped once that much came. With
// `streamed` false its output is only its messages.
struct StreamOutcome {
  // When false, the other fields keep their defaults and say nothing about the program, so callers
  // test this first.
  bool started = false;
  int status = -1;
  std::string output;
  std::string messages;
};
// One reader program runs at a time, whichever thread asks
// (batch/reader_program_lock.h).
std::mutex& ChildLock() { return ReaderProgramLock(); }

StreamOutcome StreamProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& directory, std::size_t limit, bool streamed = true) {
  // Held until the child has been waited for, so a second caller waits here for the whole run of
  // the first.
  const std::lock_guard<std::mutex> one(ChildLock());
  StreamOutcome outcome;
  std::optional<platform::StreamingChild> child =
      platform::StreamingChild::Start({program, args, directory, 0});
  if (!child) return outcome;
  outcome.started = true;
  char buffer[16 * 1024];
  while (streamed) {
    const std::size_t got = child->ReadOutput(buffer, sizeof buffer);
    if (got == 0) break;
    outcome.output.append(buffer, got);
    // The output can pass the limit by up to one buffer before the child is stopped. The status
    // then tells of the stop, not of the member, so callers must look at the size first.
    if (outcome.output.size() > limit) {
      child->Stop();
      break;
    }
  }
  outcome.status = child->Wait(true);
  outcome.messages = child->Messages();
  return outcome;
}

// Cuts at the first CR or LF and then to 200 bytes: "bad CRC\r\nfile 2" gives "bad CRC". Text that
// begins with a line break gives an empty string.
std::string FirstLine(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  std::string line(text.substr(0, end == std::string_view::npos ? text.size() : end));
  if (line.size() > 200) line.resize(200);
  return line;
}

// arj writes the member as a file into the scratch directory, which is its working directory, and
// the bytes are read back from there. Its captured output serves only for messages.
MemberRead ReadWithArj(const std::string& path, const ListedMember& member, std::size_t limit,
                       const std::string& scratchParent) {
  // arj expands * and ? in names, the archive's too, with no way to quote them.
  if (!PassableName(member.storedName, "*?") || path.find_first_of("*?") != std::string::npos)
    return Failure(MemberFailure::NotSupported, "a name arj cannot be given");
  // The size in the listing is checked before the run, because this run is not streamed: nothing
  // stops arj at the limit while it writes to disk.
  if (member.size > limit) return Failure(MemberFailure::TooLarge, "too large");
  const std::optional<std::string> arj = platform::FindOnPath("arj");
  if (!arj) return Failure(MemberFailure::NoReader, "arj is not installed");
  const Scratch scratch(scratchParent);
  if (scratch.Path().empty()) return Failure(MemberFailure::NoReader, "no room for a private directory");
  // The child runs in the scratch directory, where a relative path would name another file.
  const std::string archive = platform::AbsolutePath(path);
  const StreamOutcome run = StreamProgram(
      *arj, {"e", "-y", "-!\x01", "-p", "--", archive, member.storedName}, scratch.Path(), 0, false);
  if (!run.started) return Failure(MemberFailure::NoReader, "arj could not be run");
  const std::vector<std::string> names = platform::PrivateDirEntries(scratch.Path());
  // One member must give exactly one file. Without it, a password prompt among the messages means
  // encryption; the search leaves out the first letter so that "Password" and "password" both
  // match.
  if (names.size() != 1) {
    const bool asked = run.messages.find("assword") != std::string::npos;
    if (asked) return Failure(MemberFailure::Encrypted, "encrypted");
    return Failure(MemberFailure::Damaged, run.status == 0 ? "arj wrote no file" : FirstLine(run.messages));
  }
  // The name is taken from the directory, not from the member, so it does not matter how arj
  // spelled it on disk.
  std::optional<std::string> bytes = ReadFileStart(scratch.Path() + "/" + names.front(), limit);
  if (!bytes) return Failure(MemberFailure::NotRegular, "not a regular file");
  // A failed run spoils a member that fits the limit; one over the limit is reported as too large
  // whatever the status.
  if (run.status != 0 && bytes->size() <= limit)
    return Failure(MemberFailure::Damaged, "arj: " + FirstLine(run.messages));
  return Bytes(std::move(*bytes), limit);
}

// Runs a program that writes the member to standard output. A result within the limit is accepted
// only if its length equals member.size, so the listing must give the true unpacked size.
MemberRead ReadFromProgramOutput(const std::string& program, std::vector<std::string> args,
                                 const ListedMember& member, std::size_t limit, const std::string& scratchParent) {
  const std::optional<std::string> found = platform::FindOnPath(program);
  if (!found) return Failure(MemberFailure::NoReader, program + " is not installed");
  const Scratch scratch(scratchParent);
  if (scratch.Path().empty()) return Failure(MemberFailure::NoReader, "no room for a private directory");
  const StreamOutcome run = StreamProgram(*found, args, scratch.Path(), limit);
  if (!run.started) return Failure(MemberFailure::NoReader, program + " could not be run");
  // Must come before the status check: a child stopped at the limit need not end with status 0,
  // and would be taken for a damaged member.
  if (run.output.size() > limit) return Bytes(run.output, limit);
  if (run.status != 0) return Failure(MemberFailure::Damaged, program + ": " + FirstLine(run.messages));
  // These programs end well for a member they did not find, and write
  // whatever they could unpack of a damaged one: only the whole member counts.
  if (run.output.size() != member.size) return Failure(MemberFailure::Damaged, "damaged member");
  return Bytes(run.output, limit);
}

// lhasa matches the name as it lists it: a name from a DOS header in small
// letters. The name as stored is tried first.
MemberRead ReadWithLhasa(const std::string& path, const ListedMember& member, std::size_t limit,
                         const std::string& scratch) {
  const std::string archive = platform::AbsolutePath(path);
  MemberRead read = ReadFromProgramOutput("lhasa", {"pq", archive, member.storedName}, member, limit, scratch);
  std::string lower = member.storedName;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A name that lhasa does not find ends as Damaged, since the output is shorter than the member.
  // Then "README.TXT" is tried again as "readme.txt". Other failures would not change with the
  // name, and a name without capitals would only repeat the same run.
  if (read.failure != MemberFailure::Damaged || lower == member.storedName) return read;
  return ReadFromProgramOutput("lhasa", {"pq", archive, lower}, member, limit, scratch);
}

// The match is exact: "-lh1-" or an empty method goes to lhasa instead.
bool LibarchiveLzhMethod(std::string_view method) {
  return method == "-lh0-" || method == "-lh5-" || method == "-lh6-" || method == "-lh7-";
}

}  // namespace

MemberRead ReadMember(const std::string& path, BatchFormat format, const ListedMember& member,
                      std::size_t limit, const std::string& scratch) {
  // Comes before the switch, so a refused member opens no archive and starts no program.
  if (std::optional<MemberRead> refused = RefusedByListing(member)) return *refused;
  switch (format) {
    case BatchFormat::Zip: {
      // Without a sound central directory (a cut archive) the members are
      // read from their local headers.
      MemberRead read = ReadThroughLibarchive(path, format, member, limit);
      // Too large, encrypted and not a regular file are answers about the member itself, so they
      // are not tried again.
      const bool retry = read.failure == MemberFailure::CannotOpen || read.failure == MemberFailure::NotFound ||
                         read.failure == MemberFailure::Damaged;
      if (retry) {
        MemberRead streamed = ReadThroughLibarchive(path, format, member, limit, true);
        // The second attempt counts only if it brought bytes; otherwise the failure of the first
        // one is reported.
        if (streamed.failure == MemberFailure::None || streamed.failure == MemberFailure::TooLarge) return streamed;
      }
      return read;
    }
    case BatchFormat::Lzh:
      if (LibarchiveLzhMethod(member.method)) return ReadThroughLibarchive(path, format, member, limit);
      if (!PassableName(member.storedName, "*?[")) return Failure(MemberFailure::NotSupported, "a name lhasa cannot be given");
      return ReadWithLhasa(path, member, limit, scratch);
    case BatchFormat::Arj: return ReadWithArj(path, member, limit, scratch);
    case BatchFormat::Arc:
      if (!PassableName(member.storedName, "*?[")) return Failure(MemberFailure::NotSupported, "a name nomarch cannot be given");
      return ReadFromProgramOutput("nomarch", {"-p", "-U", platform::AbsolutePath(path), member.storedName}, member,
                                   limit, scratch);
    case BatchFormat::None: return Failure(MemberFailure::CannotOpen, "not an archive");
    default: return ReadForeignMember(path, format, member, limit, scratch);
  }
}

}  // namespace blurby
