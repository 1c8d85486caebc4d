/*
 * Runs the command-line modes that print one archive's description, check archives, export a board
 * list or list members. RunScriptCommand offers the arguments to the batch change command first,
 * then Parse fills a ScriptArgs, and a mode runs only while its error is empty. For --check and
 * --export, operands or a directory become AreaEntry values, and SurveyInOrder hands back surveys
 * that callbacks turn into text. Results go through the buffered Output while messages go straight
 * to the error stream, so code that mixes the two must flush or clear in the right order. The exit
 * status also reflects whether standard output could be written.
 */
#include "batch/script_command.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "archives/archive_type.h"
#include "archives/entry_format.h"
#include "archives/format_date.h"
#include "archives/list_command.h"
#include "batch/area_entries.h"
#include "batch/batch_change.h"
#include "batch/archive_survey.h"
#include "batch/board_lists.h"
#include "batch/description_text.h"
#include "batch/json_text.h"
#include "batch/replacing_file.h"
#include "batch/survey_pool.h"
#include "platform/calendar.h"
#include "platform/private_dir.h"
#include "platform/text_encoding.h"
#include "platform/text_locale.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

// A threshold rather than a limit: the buffer is written out once it has reached this size, so one
// write may be larger.
constexpr std::size_t kOutputBlock = 64 * 1024;

enum class Mode { None, Diz, Check, Export, List };

struct ScriptArgs {
  // Parse turns None into an error, so a parse without an error has a real mode.
  Mode mode = Mode::None;
  bool json = false;
  bool raw = false;
  std::string format;               // --export
  // Engaged even when the given name is empty, so a second -o is caught whatever the first one
  // held.
  std::optional<std::string> output;  // -o
  std::vector<std::string> operands;
  // Doubles as the success test: anything here stops the parse loop, and RunScriptCommand then
  // runs no mode.
  std::string error;                // a usage mistake
};

// For message and list text only. Files are opened by the name as given, and JSON gets it through
// ArchiveJsonField, which keeps the exact bytes when decoding loses some.
std::string Shown(std::string_view name) {
  return CleanListText(name, platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii);
}

// Works in two stages: the loop collects options and operands in any order, then the switch checks
// whether the combination suits the mode. That is why "--json --check" and "--check --json" mean
// the same. An error in the first stage skips the second, so the caller gets a single message.
ScriptArgs Parse(const std::vector<std::string_view>& args) {
  ScriptArgs parsed;
  bool ended = false;
  const auto setMode = [&](Mode mode, std::string_view option) {
    // Only None counts as free, so a mode given twice is refused just like two different ones.
    if (parsed.mode != Mode::None && parsed.error.empty())
      parsed.error = "option '" + std::string(option) + "' cannot go with another mode";
    parsed.mode = mode;
  };
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument or a lone "-" counts as an operand. After "--" everything does, so "--
    // -x.zip" names the file "-x.zip".
    if (ended || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.emplace_back(arg);
    } else if (arg == "--") {
      ended = true;
    } else if (arg == "--diz") {
      setMode(Mode::Diz, arg);
    } else if (arg == "--check") {
      setMode(Mode::Check, arg);
    } else if (arg == "--list") {
      setMode(Mode::List, arg);
    } else if (arg == "--export" || arg.starts_with("--export=")) {
      setMode(Mode::Export, "--export");
      if (arg == "--export") {
        if (i + 1 == args.size()) {
          parsed.error = "option '--export' needs a format: files.bbs, pcboard or descript.ion";
          break;
        }
        // The next argument is taken whatever it looks like: "--export --json" makes "--json" the
        // format, and the lookup after the loop judges it.
        parsed.format = std::string(args[++i]);
      } else {
        // Nine is the length of "--export=", so "--export=pcboard" leaves "pcboard".
        parsed.format = std::string(arg.substr(9));
      }
    } else if (arg == "--json") {
      parsed.json = true;
    } else if (arg == "--raw") {
      parsed.raw = true;
    } else if (arg == "-o" || (arg.starts_with("-o") && arg.size() > 2)) {
      if (parsed.output) {
        parsed.error = "option '-o' given twice";
        break;
      }
      if (arg == "-o") {
        if (i + 1 == args.size()) {
          parsed.error = "option '-o' needs a file name";
          break;
        }
        parsed.output = std::string(args[++i]);
      } else {
        // Everything after the two letters is the name: "-olist.txt" gives "list.txt", and
        // "-o=list.txt" keeps the equals sign.
        parsed.output = std::string(arg.substr(2));
      }
    } else {
      parsed.error = "unknown option '" + Shown(arg) + "'";
    }
  }
  if (!parsed.error.empty()) return parsed;
  switch (parsed.mode) {
    case Mode::None: parsed.error = "'--json', '--raw' and '-o' go with --diz, --check, --export or --list"; break;
    case Mode::Diz:
      if (parsed.operands.size() != 1) parsed.error = "--diz takes one archive";
      else if (parsed.output) parsed.error = "'-o' goes with --export only";
      else if (parsed.raw && parsed.json) parsed.error = "'--raw' and '--json' do not go together";
      break;
    case Mode::Check:
      if (parsed.raw || parsed.output) parsed.error = "'--raw' and '-o' do not go with --check";
      break;
    case Mode::Export:
      // RunExport dereferences the same lookup without a test, so this check has to stay ahead of
      // it.
      if (!BoardListNamed(parsed.format))
        parsed.error = "unknown export format '" + Shown(parsed.format) + "' (files.bbs, pcboard or descript.ion)";
      else if (parsed.operands.size() > 1) parsed.error = "--export takes one directory";
      else if (parsed.json || parsed.raw) parsed.error = "'--json' and '--raw' do not go with --export";
      break;
    case Mode::List:
      if (parsed.operands.empty()) parsed.error = "option '--list' needs an archive name";
      else if (parsed.raw || parsed.output) parsed.error = "'--raw' and '-o' do not go with --list";
      break;
  }
  return parsed;
}

// ---- output --------------------------------------------------------------

// Standard output in blocks; remembers whether everything reached it.
class Output {
 public:
  // Twice the block, because text is appended before the size is tested. Less than one block is
  // held before an Add, so a piece of up to one block fits without a new allocation.
  explicit Output(std::FILE* out) : out_(out) { text_.reserve(kOutputBlock * 2); }
  void Add(std::string_view text) {
    text_ += text;
    if (text_.size() >= kOutputBlock) Flush();
  }
  // The buffer is emptied even when the write fails, and the failure is only remembered, so
  // callers can go on adding and learn of it from Finish. The stream itself is flushed even with
  // an empty buffer.
  void Flush() {
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) failed_ = true;
    text_.clear();
    if (std::fflush(out_) != 0) failed_ = true;
  }
  // Flushes; false (with a line on `err` unless the reader went away) when
  // any of it could not be written.
  bool Finish(std::FILE* err) {
    // Cleared so that the number read below belongs to this last flush. A failure remembered from
    // an earlier flush can leave it at zero, which is then reported as plain "write error".
    errno = 0;
    Flush();
    if (!failed_ && !std::ferror(out_)) return true;
    if (errno != EPIPE)
      std::fprintf(err, "blurby: cannot write to standard output: %s\n", errno ? std::strerror(errno) : "write error");
    return false;
  }

 private:
  // Borrowed from the caller and not closed here.
  std::FILE* out_;
  std::string text_;
  bool failed_ = false;
};

void Say(std::FILE* err, const std::string& line) { std::fputs(("blurby: " + line + "\n").c_str(), err); }

// The progress line on a terminal: archives done of total and the current
// name, once the run has taken about a second, cleared at the end.
class Progress {
 public:
  // The one-second delay counts from here. When `err` is no terminal, Update returns at once and
  // Clear finds nothing to remove.
  Progress(std::FILE* err, std::size_t total) : err_(err), total_(total), start_(Clock::now()) {
    shown_ = false;
    terminal_ = isatty(fileno(err)) != 0;
  }
  // Covers returns that leave a line up, so the shell prompt does not land behind it.
  ~Progress() { Clear(); }
  void Update(std::size_t done, const std::string& name) {
    if (!terminal_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    // At most one redraw in 100 milliseconds, but only while a line is up. After a Clear the next
    // update draws at once, so the line comes back right after a result was printed.
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    winsize size{};
    // Falls back to 80 columns when the terminal gives no size or a width of zero.
    const int width = ioctl(fileno(err_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    std::string line = "blurby: " + std::to_string(done) + "/" + std::to_string(total_) + " " + Shown(name);
    // One line of the terminal, without its last column (no wrap).
    line.resize(platform::CharOffset(line, static_cast<std::size_t>(width - 1), platform::TextEncoding::kUtf8));
    // Returns to the first column and erases to the end of the line. No newline follows, so the
    // next update overwrites this one.
    std::fputs(("\r\x1b[K" + line).c_str(), err_);
    std::fflush(err_);
    shown_ = true;
  }
  // Whether a line may be on the terminal: output to it then goes line by
  // line, each after the line is cleared.
  bool OnTerminal() const { return terminal_; }
  void Clear() {
    // Makes repeated calls harmless, so callers clear before each message without asking whether a
    // line is up.
    if (!shown_) return;
    std::fputs("\r\x1b[K", err_);
    std::fflush(err_);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* err_;
  std::size_t total_;
  Clock::time_point start_, last_;
  bool shown_ = false;
  bool terminal_ = false;
};

// ---- the archives of a run -----------------------------------------------

// An operand as an archive: missing, a link to nothing, no regular file, of
// no known format, or one to read.
struct Operand {
  AreaEntry entry;
  // Empty for an archive to read, but also for a skipped operand, so callers test `skipped` before
  // this.
  std::optional<Shortfall> unread;
  // The errno behind `unread`, or zero when no system error is involved, as with a dangling link
  // or an unknown format.
  int error = 0;
  std::string skipped;  // a fifo or device: why it is skipped
};

// Sorts a path by cheap checks first and looks at its format last. DetectFormat is reached only
// for a regular file, since opening a fifo could block the run.
Operand OperandArchive(const std::string& path) {
  Operand operand;
  operand.entry.name = path;
  operand.entry.path = path;
  struct stat look {};
  // lstat looks at the link itself, so a failure here means the path is missing or out of reach,
  // while a link to nothing gets past it and is told apart below.
  if (lstat(path.c_str(), &look) != 0) {
    operand.unread = Shortfall::Unreadable;
    operand.error = errno;
    return operand;
  }
  // For a link, stat overwrites `look` with the target, and the type tests below then judge the
  // target. Any failure counts as dangling, a loop of links as much as a missing file.
  if (S_ISLNK(look.st_mode) && stat(path.c_str(), &look) != 0) {
    operand.unread = Shortfall::DanglingLink;
    operand.entry.dangling = true;
    return operand;
  }
  if (S_ISDIR(look.st_mode)) {
    operand.unread = Shortfall::Unreadable;
    // Lets callers that print the error say that the operand is a directory.
    operand.error = EISDIR;
    return operand;
  }
  if (!S_ISREG(look.st_mode)) {
    operand.skipped = S_ISFIFO(look.st_mode) ? "a fifo" : "not a regular file";
    return operand;
  }
  operand.entry.format = DetectFormat(path);
  if (operand.entry.format == BatchFormat::None) operand.unread = Shortfall::NotAnArchive;
  return operand;
}

// The private directory of the run, for the archivers' output.
struct RunScratch {
  std::optional<platform::PrivateDir> dir = platform::PrivateDir::Make();
  // Without one, each read that needs one makes its own, one at a time.
  std::string Path() const { return dir ? dir->Path() : std::string(); }
  unsigned Threads() const { return dir ? SurveyThreads() : 1u; }
};

// Gives fields without braces, so that callers can join them with others. The hex form appears
// only when the readable name lost something, and then carries the stored bytes exactly.
std::string MemberJsonFields(const ListedMember& member) {
  std::string out = "\"member\":" + JsonString(member.displayName);
  if (member.nameLossy) out += ",\"member_hex\":\"" + HexBytes(member.storedName) + "\"";
  out += ",\"size\":" + std::to_string(member.size);
  out += ",\"date\":" + JsonTime(member.time);
  return out;
}

// The archive's counterpart to MemberJsonFields, also without braces, so that the objects of the
// modes name their archive in the same way.
std::string ArchiveJsonField(const std::string& name) {
  bool lossy = false;
  const std::string decoded = NameAsUtf8(name, &lossy);
  std::string out = "\"archive\":" + JsonString(decoded);
  if (lossy) out += ",\"archive_hex\":\"" + HexBytes(name) + "\"";
  return out;
}

// Shortfalls and details run in parallel, so `i` must be a valid index in both. A detail, when
// there is one, follows in parentheses.
std::string ShortfallWords(const ArchiveSurvey& survey, std::size_t i) {
  std::string words = ShortfallText(survey.shortfalls[i]);
  if (!survey.details[i].empty()) words += " (" + survey.details[i] + ")";
  return words;
}

// ---- --diz -----------------------------------------------------------------

int RunDiz(const ScriptArgs& args, std::FILE* out, std::FILE* err) {
  const std::string& path = args.operands.front();
  const std::string shown = Shown(path);
  Output output(out);
  const auto jsonError = [&](const std::string& why) {
    if (args.json) output.Add("{" + ArchiveJsonField(path) + ",\"error\":" + JsonString(why) + "}\n");
  };
  const auto fail = [&](int status, const std::string& why) {
    Say(err, shown + ": " + why);
    jsonError(why);
    // The result is not needed, as the statuses passed to `fail` already report a failure.
    output.Finish(err);
    return status;
  };
  const Operand operand = OperandArchive(path);
  if (!operand.skipped.empty()) return fail(kDizUnreadable, "not a regular file");
  if (operand.unread) {
    // A missing file gets its own words, other system errors get the system's, and a shortfall
    // without an errno falls through to its own text.
    if (operand.error == ENOENT) return fail(kDizUnreadable, "no such file");
    if (operand.error != 0) return fail(kDizUnreadable, std::string("cannot be read: ") + std::strerror(operand.error));
    return fail(kDizUnreadable, ShortfallText(*operand.unread));
  }
  const RunScratch scratch;
  const ArchiveSurvey survey = SurveyArchive(path, path, operand.entry.format, scratch.Path());
  if (survey.listing == ListingStatus::NotAnArchive) return fail(kDizUnreadable, ShortfallText(Shortfall::NotAnArchive));
  // EIO stands in when no error number was recorded, since strerror of zero would describe
  // success.
  if (survey.listing == ListingStatus::Unreadable)
    return fail(kDizUnreadable, std::string("cannot be read: ") + std::strerror(survey.error ? survey.error : EIO));
  int status = kDizShown;
  // The member was found but not read. A damaged directory takes precedence over the member's own
  // failure, so the status is then 3 and not 5.
  if (survey.member && survey.read.failure != MemberFailure::None) {
    if (survey.listing == ListingStatus::Damaged) return fail(kDizDamaged, ShortfallWords(survey, 0));
    return fail(kDizMemberUnreadable, std::string("FILE_ID.DIZ: ") + MemberFailureText(survey.read.failure));
  }
  if (!survey.member) {
    if (survey.listing == ListingStatus::Damaged) {
      return fail(kDizDamaged, ShortfallWords(survey, 0));
    }
    // Uses the first recorded shortfall when there is one, so a more exact reason wins over the
    // general one.
    return fail(kDizMissing, ShortfallText(survey.shortfalls.empty() ? Shortfall::NoDescription : survey.shortfalls.front()));
  }
  if (args.raw) {
    output.Add(survey.read.bytes);
  } else if (args.json) {
    std::string line = "{" + ArchiveJsonField(path) + "," + MemberJsonFields(*survey.member) +
                       ",\"encoding\":" + (survey.utf8 ? "\"utf-8\"" : "\"cp437\"") + ",\"lines\":[";
    for (std::size_t i = 0; i < survey.lines.size(); ++i) {
      if (i > 0) line += ",";
      line += JsonString(DecodedLine(survey.lines[i], survey.utf8));
    }
    output.Add(line + "]}\n");
  } else {
    output.Add(TextForTerminal(survey.read.bytes, platform::TextLocaleIsUtf8()));
  }
  // Finished before the remarks below, so that on a terminal the description stands above them.
  const bool written = output.Finish(err);
  // The description was read and printed, yet the status becomes 3, so a script can tell a
  // complete archive from one that is only partly readable.
  if (survey.listing == ListingStatus::Damaged) {
    for (std::size_t i = 0; i < survey.shortfalls.size(); ++i)
      if (survey.shortfalls[i] == Shortfall::DamagedDirectory)
        Say(err, shown + ": " + ShortfallWords(survey, i) + "; FILE_ID.DIZ was read before it");
    status = kDizDamaged;
  }
  // A failed write outranks even the damaged status, because the caller did not get the whole
  // text.
  return written ? status : kDizUnreadable;
}

// ---- --check ---------------------------------------------------------------

std::string CheckJson(const ArchiveSurvey& survey) {
  std::string line = "{" + ArchiveJsonField(survey.name) + ",\"format\":" +
                     (survey.format == BatchFormat::None ? std::string("null")
                                                         : JsonString(FormatName(survey.format)));
  line += std::string(",\"ok\":") + (survey.shortfalls.empty() ? "true" : "false") + ",\"reasons\":[";
  for (std::size_t i = 0; i < survey.shortfalls.size(); ++i) {
    if (i > 0) line += ",";
    line += JsonString(ShortfallWords(survey, i));
  }
  line += "],\"notes\":[";
  for (std::size_t i = 0; i < survey.notes.size(); ++i) {
    if (i > 0) line += ",";
    line += JsonString(survey.notes[i]);
  }
  line += "]";
  if (survey.HasDescription()) line += ",\"lines\":" + std::to_string(survey.lines.size());
  return line + "}\n";
}

// Gives nothing for an archive without shortfalls or notes, so a clean run prints no result lines.
// Two shortfalls and a note give "a.zip: one; two; note: three", and a note alone gives "a.zip:
// note: three".
std::string CheckLine(const ArchiveSurvey& survey) {
  if (survey.shortfalls.empty() && survey.notes.empty()) return {};
  std::string line = Shown(survey.name) + ":";
  for (std::size_t i = 0; i < survey.shortfalls.size(); ++i) line += (i == 0 ? " " : "; ") + Shown(ShortfallWords(survey, i));
  for (std::size_t i = 0; i < survey.notes.size(); ++i)
    line += std::string(survey.shortfalls.empty() && i == 0 ? " " : "; ") + "note: " + survey.notes[i];
  return line + "\n";
}

// The archives a --check or --export run reads: those of a directory, or the
// ones named. Returns false (having said why) when the directory cannot be read.
bool RunArchives(const std::vector<std::string>& operands, bool directoryOnly, std::FILE* err,
                 std::vector<AreaEntry>& entries, std::vector<ArchiveSurvey>& unread) {
  struct stat look {};
  // A directory is scanned only when it is the sole operand. Among several it is treated as an
  // archive name and ends up unread, with the error for a directory.
  const bool oneDirectory = operands.empty() || (operands.size() == 1 && stat(operands.front().c_str(), &look) == 0 &&
                                                 S_ISDIR(look.st_mode));
  if (oneDirectory || directoryOnly) {
    // With `directoryOnly` a plain file gets here too, and the scan then decides whether it can be
    // opened.
    const std::string directory = operands.empty() ? "." : operands.front();
    AreaScan scan = ScanArea(directory);
    if (!scan.opened) {
      Say(err, Shown(directory) + ": cannot read the directory: " + std::strerror(scan.error));
      return false;
    }
    for (const std::string& skipped : scan.skipped) Say(err, Shown(skipped));
    // Names as the user sees them in that directory.
    entries = std::move(scan.entries);
    return true;
  }
  for (const std::string& operand : operands) {
    Operand archive = OperandArchive(operand);
    if (!archive.skipped.empty()) {
      Say(err, Shown(operand) + ": skipped, " + archive.skipped);
      continue;
    }
    // A dangling link is left out of `unread` and goes on to SurveyInOrder like an archive to
    // read.
    if (archive.unread && *archive.unread != Shortfall::DanglingLink) {
      // Kept in order: an entry of no format stands for it.
      archive.entry.format = BatchFormat::None;
      unread.push_back(UnreadSurvey(operand, operand, *archive.unread, archive.error));
    }
    entries.push_back(archive.entry);
  }
  return true;
}

// Returns 2 when the directory cannot be read, 1 when an archive has a shortfall or the output
// failed, and 0 otherwise.
int RunCheck(const ScriptArgs& args, std::FILE* out, std::FILE* err) {
  std::vector<AreaEntry> entries;
  std::vector<ArchiveSurvey> unread;
  if (!RunArchives(args.operands, false, err, entries, unread)) return 2;
  Output output(out);
  std::size_t checked = 0, shortCount = 0, unreadable = 0;
  const RunScratch scratch;
  Progress progress(err, entries.size());
  std::size_t unreadAt = 0;
  // Entries that stand for an operand already known unread take its survey.
  std::vector<AreaEntry> toSurvey;
  // One flag for each entry. For a.zip, an unread b.zip and c.zip it holds false, true, false, and
  // `toSurvey` holds only a.zip and c.zip.
  std::vector<bool> known;
  for (const AreaEntry& entry : entries) {
    const bool isKnown = entry.format == BatchFormat::None && !entry.dangling;
    known.push_back(isKnown);
    if (!isKnown) toSurvey.push_back(entry);
  }
  std::size_t position = 0;
  // The single way out for a result, surveyed or known beforehand. The counts overlap, as an
  // unread archive with a shortfall is also counted as short. Nothing here is locked, so calls
  // must not overlap.
  const auto take = [&](ArchiveSurvey&& survey) {
    ++checked;
    if (!survey.shortfalls.empty()) ++shortCount;
    if (survey.Unread()) ++unreadable;
    // Has to come before the output, or a result would be appended to the progress line when both
    // streams share a terminal.
    progress.Clear();
    output.Add(args.json ? CheckJson(survey) : CheckLine(survey));
    // Lines reach a terminal as they come, before the progress line returns.
    if (progress.OnTerminal()) output.Flush();
  };
  // Known-unread operands come in their places among the others.
  const auto takeKnownUpTo = [&] {
    // `position` counts places in `entries`, `unreadAt` those in `unread`. They advance together
    // here, and only `position` moves for a surveyed archive.
    while (position < entries.size() && known[position]) {
      take(std::move(unread[unreadAt++]));
      ++position;
    }
  };
  // Prints the known ones ahead of the first surveyed archive, and the whole list when none is
  // left to survey.
  takeKnownUpTo();
  SurveyInOrder(
      toSurvey, scratch.Threads(), scratch.Path(),
      [&](ArchiveSurvey&& survey) {
        // The order matters: a.zip is printed, `position` moves to 1, b.zip comes from `unread`,
        // and `position` stops at 2 for c.zip. The printed order is then that of the operands.
        take(std::move(survey));
        ++position;
        takeKnownUpTo();
      },
      [&](std::size_t done, const std::string& next) { progress.Update(done, next); });
  progress.Clear();
  // Ahead of the summary, so that the totals come after the last result.
  const bool written = output.Finish(err);
  std::fprintf(err, "blurby: %zu %s checked, %zu short, %zu unreadable\n", checked,
               checked == 1 ? "archive" : "archives", shortCount, unreadable);
  if (!written) return 1;
  return shortCount == 0 ? 0 : 1;
}

// ---- --export --------------------------------------------------------------

int RunExport(const ScriptArgs& args, std::FILE* out, std::FILE* err) {
  const BoardList list = *BoardListNamed(args.format);
  ReplacingFile file;
  if (args.output) {
    // Opened before the scan, so a destination that cannot be written ends the run before any
    // archive is read.
    const int error = file.Open(*args.output);
    if (error != 0) {
      Say(err, Shown(*args.output) + ": cannot write: " +
                   (error == ReplacingFile::kNotRegularFile ? "not a regular file" : std::strerror(error)));
      return 1;
    }
  }
  std::vector<AreaEntry> entries;
  // Stays empty, since with `directoryOnly` RunArchives returns before the code that fills it.
  std::vector<ArchiveSurvey> unread;
  if (!RunArchives(args.operands, true, err, entries, unread)) return 1;
  Output output(out);
  std::string block;
  Progress progress(err, entries.size());
  // With -o the text is gathered into blocks for the file and the progress line can stay up.
  // Without it, text may share the terminal with that line, which is cleared first.
  const auto add = [&](const std::string& text) {
    if (args.output) {
      block += text;
      if (block.size() >= kOutputBlock) {
        file.Write(block);
        block.clear();
      }
    } else {
      progress.Clear();
      output.Add(text);
      if (progress.OnTerminal()) output.Flush();
    }
  };
  const RunScratch scratch;
  SurveyInOrder(
      entries, scratch.Threads(), scratch.Path(),
      [&](ArchiveSurvey&& survey) {
        BoardArchive archive;
        archive.name = survey.name;
        archive.size = survey.fileSize;
        tm local{};
        const time_t when = static_cast<time_t>(survey.modified);
        // A time that cannot be converted leaves the date fields as BoardArchive sets them. tm_mon
        // counts from 0 and tm_year from 1900, so 0 and 96 become month 1 and year 1996.
        if (localtime_r(&when, &local) != nullptr) {
          archive.month = local.tm_mon + 1;
          archive.day = local.tm_mday;
          archive.year = local.tm_year + 1900;
        }
        if (survey.HasDescription()) {
          archive.lines = survey.lines;
        } else {
          // A missing description is only reported and does not change the exit status. BoardEntry
          // is called for this archive too, so the list's format decides what is written for it.
          progress.Clear();
          std::string why = survey.shortfalls.empty() ? "no FILE_ID.DIZ" : ShortfallWords(survey, 0);
          Say(err, Shown(survey.name) + ": " + Shown(why) +
                       (list == BoardList::DescriptIon ? ", left out" : ", listed without a description"));
        }
        add(BoardEntry(list, archive));
      },
      [&](std::size_t done, const std::string& next) { progress.Update(done, next); });
  progress.Clear();
  if (args.output) {
    // The last block is usually below the threshold and still held here, so it must be written
    // before Commit.
    file.Write(block);
    const int error = file.Commit();
    if (error != 0) {
      Say(err, Shown(*args.output) + ": cannot write: " + std::strerror(error) + "; the old file is kept");
      return 1;
    }
    return 0;
  }
  return output.Finish(err) ? 0 : 1;
}

// ---- --list ----------------------------------------------------------------

std::string ListLine(const ListedMember& member) {
  const NameCharset charset = platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii;
  std::string line = CleanListText(member.storedName, charset);
  const std::size_t chars = platform::CountChars(line, platform::TextEncoding::kUtf8);
  if (chars < 12) line.append(12 - chars, ' ');
  line += "  " + FormatEntrySize(member.size) + " ";
  std::string date = kDateTemplate;
  FormatDate(member.time.month, member.time.day, member.time.year, date);
  return line + date + "\n";
}

// Lists one operand and returns its status without ending the run, so the caller can go on with
// the next.
int ListOne(const std::string& name, bool json, Output& output, std::FILE* out, std::FILE* err) {
  const NameCharset charset = platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii;
  const auto fail = [&](int status, const std::string& why) {
    // Rows and headings already buffered go out first, so that the message appears after them.
    output.Flush();
    if (json) output.Add("{" + ArchiveJsonField(name) + ",\"error\":" + JsonString(why) + "}\n");
    Say(err, Shown(name) + ": " + why);
    return status;
  };
  // The program's reader lists its own types (and probes a name without a
  // "." with each of their endings) as the front does.
  const std::size_t slash = name.rfind('/');
  // The dot is looked for after the last slash only: "disks.old/GAMES" counts as having none. It
  // is probed only when no file of that exact name can be found.
  const bool probed = name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos &&
                      access(name.c_str(), F_OK) != 0;
  if (!json && (probed || ArchiveTypeFromName(AsciiCapitals(name)) != ArchiveType::None)) {
    // RunListCommand writes to `out` directly, past the buffer, so a heading still held here would
    // otherwise come out after the listing it belongs to.
    output.Flush();
    return RunListCommand(name, out, err, charset);
  }
  const Operand operand = OperandArchive(name);
  if (!operand.skipped.empty()) return fail(kListUnreadable, "not a regular file");
  if (operand.unread) {
    if (operand.error == ENOENT) return fail(kListUnreadable, "no such file");
    if (operand.error != 0) return fail(kListUnreadable, std::string("cannot be read: ") + std::strerror(operand.error));
    return fail(kListUnreadable, ShortfallText(*operand.unread));
  }
  const MemberListing listing = ListArchive(name, operand.entry.format);
  switch (listing.status) {
    case ListingStatus::NotAnArchive: return fail(kListUnreadable, kNotAnArchiveWeRead);
    case ListingStatus::Unreadable:
      return fail(kListUnreadable, std::string("cannot be read: ") + std::strerror(listing.error ? listing.error : EIO));
    // A damaged listing goes on from here, so the members found before the damage are still
    // printed.
    default: break;
  }
  for (const ListedMember& member : listing.members) {
    if (json) {
      output.Add("{" + ArchiveJsonField(name) + "," + MemberJsonFields(member) + "}\n");
    } else {
      output.Add(ListLine(member));
    }
  }
  if (listing.status == ListingStatus::Damaged) {
    output.Flush();
    Say(err, Shown(name) + ": damaged archive directory at offset " + std::to_string(listing.damagedAt) +
                 ", listing stopped after " + std::to_string(listing.members.size()) +
                 (listing.members.size() == 1 ? " member" : " members"));
    return kListDamaged;
  }
  return kListComplete;
}

}  // namespace

// The change command sees the raw arguments first, and an empty result means they are for Parse. A
// usage mistake gives 2 without touching any archive.
int RunScriptCommand(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
  platform::NameLocalTimeZone();
  if (const std::optional<int> changed = RunBatchChangeCommand(args, out, err)) return *changed;
  const ScriptArgs parsed = Parse(args);
  if (!parsed.error.empty()) {
    std::fprintf(err, "blurby: %s\nTry 'blurby --help' for more information.\n", parsed.error.c_str());
    return 2;
  }
  switch (parsed.mode) {
    case Mode::Diz: return RunDiz(parsed, out, err);
    case Mode::Check: return RunCheck(parsed, out, err);
    case Mode::Export: return RunExport(parsed, out, err);
    case Mode::List: {
      // One buffer for all operands keeps headings, rows and errors in order across archives.
      Output output(out);
      int status = kListComplete;
      // JSON needs no headings, as each object names its archive.
      const bool headed = parsed.operands.size() > 1 && !parsed.json;
      for (std::size_t i = 0; i < parsed.operands.size(); ++i) {
        if (headed) output.Add(std::string(i == 0 ? "" : "\n") + "==> " + Shown(parsed.operands[i]) + " <==\n");
        // Keeps the greatest status, so a later success does not hide an earlier failure. This
        // relies on larger values being the worse ones.
        status = std::max(status, ListOne(parsed.operands[i], parsed.json, output, out, err));
      }
      return output.Finish(err) ? status : kListUnreadable;
    }
    case Mode::None: break;
  }
  return 2;
}

}  // namespace blurby
