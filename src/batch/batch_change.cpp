/*
 * Inserts or deletes FILE_ID.DIZ in a row of archives from the command line. RunBatchChangeCommand
 * turns the arguments into a BatchChange; RunBatchChange prepares a private copy of the
 * description, undoes what ended runs left behind, and then takes the archives one by one through
 * ChangeOne. Successes go to out and failures to err, one line each, and a failed archive lowers
 * the exit status without stopping the rest. Anything that goes wrong with the description's copy
 * ends the run before an archive is touched.
 */
#include "batch/batch_change.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "archives/archive_members.h"
#include "archives/list_command.h"
#include "batch/archive_listing.h"
#include "batch/seven_zip_change.h"
#include "batch/stop_request.h"
#include "diz/archive_change.h"
#include "diz/failure_text.h"
#include "platform/file_write.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/run_recovery.h"
#include "platform/text_locale.h"

namespace blurby {

namespace {

// The description file, read whole; larger than this is no description.
constexpr std::size_t kLargestFile = 1024 * 1024;

// Names come from the command line or the disk, so they pass through here before they are printed,
// in the character set the terminal's locale can show.
std::string Shown(std::string_view name) {
  return CleanListText(name, platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii);
}

struct Result {
  bool done = false;
  std::string text;  // done: what was done; else why not
};

Result Done(std::string text) { return {true, std::move(text)}; }
Result NotDone(std::string why) { return {false, std::move(why)}; }

// Why `path` is no file to change: missing, a link to nothing, not a regular
// file; nothing when it is one (a link to one included).
std::optional<std::string> WhyNoFile(const std::string& path) {
  // lstat comes first because stat reports ENOENT both for a missing file and for a link to
  // nothing; only the link's own data tells them apart.
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) return errno == ENOENT ? "no such file" : std::string(std::strerror(errno));
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) {
    return S_ISLNK(link.st_mode) ? "a link to nothing" : std::string(std::strerror(errno));
  }
  if (S_ISDIR(file.st_mode)) return std::string("a directory");
  if (!S_ISREG(file.st_mode)) return std::string("not a regular file");
  return std::nullopt;
}

// Keeps only the program's name: "/usr/bin/zip" gives "zip is not installed". Other failures get
// their text from FailureCause.
std::string WhyNotWithTools(const CommandOutcome& outcome) {
  if (outcome.status == CommandStatus::NotInstalled) {
    const std::size_t slash = outcome.program.find_last_of('/');
    const std::string program = slash == std::string::npos ? outcome.program : outcome.program.substr(slash + 1);
    return program + " is not installed";
  }
  return FailureCause(outcome);
}

const char* DoneText(ArchiverOperation operation) {
  return operation == ArchiverOperation::Insert ? "FILE_ID.DIZ inserted" : "FILE_ID.DIZ deleted";
}

// Changes one archive and puts every outcome into words, so the caller only prints. The file is
// checked before its format is sought, and 7z takes its own way, apart from the tools used for ZIP
// and ARJ. `source` is the directory with the copied FILE_ID.DIZ, empty for a delete.
Result ChangeOne(const BatchChange& change, const std::string& archive, const std::string& source) {
  if (auto why = WhyNoFile(archive)) return NotDone(*why);
  const BatchFormat format = DetectFormat(archive);
  const bool insert = change.operation == ArchiverOperation::Insert;
  if (format == BatchFormat::SevenZip) {
    const platform::FileLook look = LookAtArchive(archive);
    const SevenZipChange result = ChangeSevenZip(change.operation, archive, source, look);
    if (!result.done) return NotDone(result.why);
    return Done(result.nothingToDo ? "no FILE_ID.DIZ to delete" : DoneText(change.operation));
  }
  if (format == BatchFormat::None) return NotDone("not an archive BLURBY reads");
  if (format != BatchFormat::Zip && format != BatchFormat::Arj) {
    return NotDone("BLURBY changes ZIP, ARJ and 7z archives only");
  }
  const ArchiverKind kind = format == BatchFormat::Zip ? ArchiverKind::Zip : ArchiverKind::Arj;
  const platform::FileLook look = LookAtArchive(archive);
  // Only a directory that was read and holds no such member ends here. If it cannot be read, the
  // delete is still tried and its outcome gives the reason.
  if (!insert) {
    // Nothing to take out is no failure: the archive is as asked.
    const auto members = ReadAllMembers(platform::AbsoluteRealPath(archive));
    if (members && TopLevelMember(*members, kDescriptionFile) == nullptr) {
      return Done("no FILE_ID.DIZ to delete");
    }
  }
  const ArchiverCommand command = insert ? InsertCommand(kind, archive) : DeleteCommand(kind, archive);
  const ChangeOutcome outcome = ChangeArchive(command, ArchiverWay::LocalTools, source, look);
  if (!outcome.outcome.succeeded()) return NotDone(WhyNotWithTools(outcome.outcome));
  // Looked at only after success: taking out the last member can leave no archive at all, which
  // the user is told in place of the usual text.
  if (outcome.archiveGone) return Done("FILE_ID.DIZ deleted - the archive held nothing else and was removed");
  return Done(DoneText(change.operation));
}

// FILE, read whole and written as FILE_ID.DIZ into `dir`; or why not.
std::optional<std::string> CopyDescription(const std::string& file, const platform::PrivateDir& dir) {
  // O_NONBLOCK keeps a fifo from holding up the open. The kind is then asked of the open
  // descriptor, so the file that was checked is the very one that is read.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string(std::strerror(errno));
  struct stat look {};
  if (fstat(fd, &look) != 0 || !S_ISREG(look.st_mode)) {
    close(fd);
    return std::string("not a regular file");
  }
  // Refuses a large file before reading it. The loop below checks again, because the file may grow
  // while it is read.
  if (static_cast<std::uint64_t>(look.st_size) > kLargestFile) {
    close(fd);
    return std::string("larger than 1 MiB - no description");
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Kept before close, which may change errno.
      const int error = errno;
      close(fd);
      return std::string(std::strerror(error));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kLargestFile) {
      close(fd);
      return std::string("larger than 1 MiB - no description");
    }
  }
  close(fd);
  if (const int written = platform::WriteFileAt(dir.PathOf(kDescriptionFile), bytes); written != 0) {
    return "no room for a private copy in " + platform::PrivateDirBase();
  }
  return std::nullopt;
}

// Flushed line by line, so that results and errors keep their order where both streams lead to the
// same place.
void Line(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

int RunBatchChange(const BatchChange& change, std::FILE* out, std::FILE* err) {
  const bool insert = change.operation == ArchiverOperation::Insert;
  // Declared out here because the directory must last until the final archive is done: each
  // ChangeOne is given its path.
  std::optional<platform::PrivateDir> source;
  if (insert) {
    int error = 0;
    source = platform::PrivateDir::Make(&error);
    if (!source) {
      Line(err, "blurby: no private directory in " + Shown(platform::PrivateDirBase()) + " - nothing was changed");
      return kBatchNotAllDone;
    }
    // Copied once, before the first archive, so every archive gets the same bytes even if the
    // user's file changes during the run.
    if (auto why = CopyDescription(change.file, *source)) {
      Line(err, "blurby: cannot read " + Shown(change.file) + ": " + *why + " - nothing was changed");
      return kBatchNotAllDone;
    }
  }
  // What runs killed before this one left (beside these archives too) is
  // undone first, from their records.
  for (const platform::Leftover& leftover : platform::RecoverEndedRuns().leftovers) {
    Line(err, "blurby: " + Shown(leftover.realName) + " could not be put back - it is kept as " +
                  Shown(leftover.asideName));
  }
  // Armed only around the loop. Both the loop's normal end and its break lead to
  // DisarmStopRequest.
  ArmStopRequest();
  int status = kBatchAllDone;
  for (std::size_t i = 0; i < change.archives.size(); ++i) {
    // Looked at between archives. With five archives and a stop seen at i = 3, two are reported as
    // not changed, beginning with the fourth.
    if (StopRequested()) {
      const std::size_t left = change.archives.size() - i;
      Line(err, "blurby: stopped by Ctrl+C - " + std::to_string(left) + (left == 1 ? " archive" : " archives") +
                    " not changed, from " + Shown(change.archives[i]) + " on");
      status = kBatchNotAllDone;
      break;
    }
    const std::string& archive = change.archives[i];
    const Result result = ChangeOne(change, archive, source ? source->Path() : std::string());
    if (result.done) {
      Line(out, Shown(archive) + ": " + result.text);
    } else {
      Line(err, "blurby: " + Shown(archive) + ": not changed - " + result.text);
      status = kBatchNotAllDone;
    }
  }
  DisarmStopRequest();
  return status;
}

// Gives nothing when neither option is present, so the caller can treat the arguments as another
// command; otherwise an exit status. Archives may stand before or after the option.
std::optional<int> RunBatchChangeCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
  std::optional<ArchiverOperation> operation;
  std::string mistake;
  BatchChange change;
  bool ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument count as archive names, as does everything after "--".
    if (ended || arg.size() < 2 || arg[0] != '-') {
      change.archives.emplace_back(arg);
    } else if (arg == "--") {
      ended = true;
    } else if (arg == "--insert" || arg == "--delete") {
      // Only the first mistake is kept; the rest of the arguments are still read, so that
      // `operation` is known at the end.
      if (operation && mistake.empty()) mistake = "'--insert' and '--delete' go alone, once";
      operation = arg == "--insert" ? ArchiverOperation::Insert : ArchiverOperation::Delete;
      if (*operation == ArchiverOperation::Insert) {
        if (i + 1 == args.size()) {
          if (mistake.empty()) mistake = "option '--insert' needs a file and one or more archives";
          break;
        }
        // The next argument is taken as the file whatever it looks like: in "--insert -- a.zip"
        // the file is "--" and a.zip the archive.
        change.file = std::string(args[++i]);
      }
    } else if (mistake.empty()) {
      mistake = "option '" + Shown(arg) + "' does not go with --insert or --delete";
    }
  }
  // Comes before the mistake is reported: an unknown option without --insert or --delete is no
  // error of this command.
  if (!operation) return std::nullopt;
  change.operation = *operation;
  if (mistake.empty() && change.archives.empty()) {
    mistake = *operation == ArchiverOperation::Insert ? "option '--insert' needs one or more archives after the file"
                                                      : "option '--delete' needs one or more archives";
  }
  if (!mistake.empty()) {
    std::fprintf(err, "blurby: %s\nTry 'blurby --help' for more information.\n", mistake.c_str());
    return kBatchUsage;
  }
  return RunBatchChange(change, out, err);
}

}  // namespace blurby
