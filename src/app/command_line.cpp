/*
 * Turns the program's arguments into one action and carries it out. ParseCommandLine only sorts
 * the words into a CommandLine and touches no file; RunCommandLine switches on the action, and
 * changes directory before it starts the full screen. Help, version and list output goes through
 * stdout and ends in Flushed, which turns a failed write into exit status 1. FrontAnswers is a
 * separate test on a parsed line, which RunCommandLine does not consult.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "archives/archive_type.h"
#include "archives/list_command.h"
#include "platform/text_locale.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {
constexpr std::string_view kUsage =
    "Usage: blurby [DIR]\n"
    "       blurby --list [--json] ARCHIVE...\n"
    "       blurby --diz [--raw | --json] ARCHIVE\n"
    "       blurby --check [--json] [DIR | ARCHIVE...]\n"
    "       blurby --export FORMAT [-o FILE] [DIR]\n"
    "       blurby --insert FILE ARCHIVE...\n"
    "       blurby --delete ARCHIVE...\n"
    "       blurby -h | --help\n"
    "       blurby -V | --version\n"
    "\n"
    "A full-screen FILE_ID.DIZ utility for ZIP and ARJ archives. It works on the\n"
    "archives of one directory: DIR, or else the current directory. It needs a\n"
    "terminal of at least 80 x 24. The script modes read ZIP, ARJ, LZH, ARC, PAK\n"
    "and ZOO archives without the screen, and also 7z, RAR, tar (plain, gzip,\n"
    "bzip2, xz, zstd), cpio, ISO 9660 and cabinet archives.\n"
    "\n"
    "  DIR              start in this directory\n"
    "  --list ARCHIVE...  print the members (name, size, date) and exit;\n"
    "                   0 read, 1 cannot be read, 3 damaged directory\n"
    "  --diz ARCHIVE    print its FILE_ID.DIZ (--raw: the stored bytes); 0 printed,\n"
    "                   1 cannot be read, 3 damaged directory, 4 no FILE_ID.DIZ,\n"
    "                   5 FILE_ID.DIZ cannot be read\n"
    "  --check [DIR | ARCHIVE...]  name each archive whose FILE_ID.DIZ falls short,\n"
    "                   with every reason; 0 all pass, 1 any falls short\n"
    "  --export FORMAT [DIR]  files.bbs, pcboard or descript.ion of DIR's archives,\n"
    "                   CR LF line ends; 0 written, 1 not written\n"
    "  -o FILE          with --export: replace FILE once the list is complete\n"
    "  --json           with --list, --diz, --check: one JSON object per line\n"
    "  --insert FILE ARCHIVE...  put FILE into each ZIP, ARJ or 7z archive as its\n"
    "                   FILE_ID.DIZ (FILE stays); one line each; 0 all done, 1 not\n"
    "  --delete ARCHIVE...  take FILE_ID.DIZ out of each; 0 all done, 1 not\n"
    "  -h, --help       show this text and exit\n"
    "  -V, --version    show the version and exit\n"
    "  --               end of options (for a name that begins with -)\n"
    "A usage mistake exits 2.\n";
constexpr const char* kHint = "Try 'blurby --help' for more information.\n";

// The options of the script modes (batch/script_command.h).
bool IsScriptOption(std::string_view arg) {
  // The last test accepts every word that begins with -o, so a joined value such as -oLIST.BBS
  // counts too.
  return arg == "--diz" || arg == "--check" || arg == "--export" || arg == "--json" || arg == "--raw" ||
         arg == "--insert" || arg == "--delete" || arg == "-o" || arg.starts_with("--export=") || arg.starts_with("-o");
}

// Starts from a fresh CommandLine, so archives gathered before the mistake are not carried along
// with the error.
CommandLine Mistake(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

// A name as it can be shown in a message: control characters would act on
// the terminal, so they show as '?'.
std::string Shown(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Where char is signed, a byte such as 0xC3 is -61 and would pass the test for less than 0x20;
    // as unsigned it is 195, so UTF-8 letters stay as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

// Everything written to standard output reached it; else says why on
// standard error. A reader that went away (`| head`) is no error worth a
// word, as for other command-line tools.
// `earlier`: errno as the writing left it, for output already flushed.
int Flushed(int status, int earlier = 0) {
  // Cleared so that an old errno is not taken for the reason of this flush. The flush can succeed
  // while ferror still reports a write that failed before it; errno is then still 0 and the
  // caller's earlier value supplies the reason. Any failure replaces the given status with 1.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = errno != 0 ? errno : earlier;
  if (error == EPIPE) return 1;
  std::fprintf(stderr, "blurby: cannot write to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

int Print(std::string_view text) {
  // The count is not checked here: a short write sets the stream's error flag, which Flushed
  // tests.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return Flushed(0);
}
}  // namespace

// True for help, version and usage errors, and for a list in which each name either has no "." or
// has an ending that gives a known archive type. One name of unknown type makes the whole line
// false.
bool FrontAnswers(const CommandLine& line) {
  if (line.action == CommandLine::Action::kInteractive || line.action == CommandLine::Action::kScript) return false;
  if (line.action != CommandLine::Action::kList) return true;
  for (const std::string& archive : line.archives) {
    // A name without a "." is probed with each type's ending by the reader.
    const std::size_t slash = archive.rfind('/');
    // Only the part after the last slash counts: in old.d/GAMES the slash is at 5, the search
    // starts at 6 and finds no ".", so the name is probed although its directory has one.
    const bool probed = archive.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
    if (!probed && ArchiveTypeFromName(AsciiCapitals(archive)) == ArchiveType::None) return false;
  }
  return true;
}

// Words are read left to right, and the first help, version or mistake ends the parse: --help
// --bad shows the help, --bad --help is a mistake. Script options only set a flag, so that words
// after them are still checked. The flag is tested before list, which makes --list --json A.ZIP a
// script line.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool list = false;
  bool script = false;
  bool optionsEnded = false;
  std::vector<std::string_view> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty word and a lone "-" are operands too, as is everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (arg == "-V" || arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (arg == "--list") {
      if (list) return Mistake("option '--list' given twice");
      // The next word is taken unexamined apart from the two exceptions below, so it may itself
      // begin with "-". Further archives arrive as operands.
      list = true;
      // The archive may follow as the next word, or after an option of the
      // script modes (--list --json ARCHIVE, as the usage writes it).
      if (i + 1 < args.size() && !IsScriptOption(args[i + 1]) && args[i + 1] != "--") line.archives.emplace_back(args[++i]);
    } else if (IsScriptOption(arg)) {
      script = true;
    } else {
      return Mistake("unknown option '" + Shown(arg) + "'");
    }
  }
  if (script) {
    // Read whole by the script modes, which know their own operands.
    line.action = CommandLine::Action::kScript;
    return line;
  }
  if (list) {
    // Appended behind the word taken with --list: --list A B gives A, B, but B --list A also gives
    // A, B.
    for (const std::string_view operand : operands) line.archives.emplace_back(operand);
    if (line.archives.empty()) return Mistake("option '--list' needs an archive name");
    line.action = CommandLine::Action::kList;
    return line;
  }
  const std::size_t allowed = 1;
  if (operands.size() > allowed) return Mistake("unexpected argument '" + Shown(operands[allowed]) + "'");
  if (!operands.empty()) {
    line.directory = std::string(operands.front());
  }
  return line;
}

int RunCommandLine(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return Print(kUsage);
    case CommandLine::Action::kVersion:
      return Print(std::string("blurby ") + BLURBY_VERSION + "\n");
    case CommandLine::Action::kList: {
      // Cleared first, so that a value found afterwards was set during the listing. It is passed
      // on as an argument because Flushed clears errno itself.
      errno = 0;
      const int status = RunListCommands(line.archives, stdout, stderr,
                                         platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii);
      return Flushed(status, errno);
    }
    case CommandLine::Action::kScript:
      std::fputs("blurby: this mode is run by blurby-screen\n", stderr);
      return 2;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "blurby: %s\n%s", line.error.c_str(), kHint);
      return 2;
    case CommandLine::Action::kInteractive:
      break;
  }
  // Before anything else touches a file: from here on "the current
  // directory" is the one the user named.
  if (!line.directory.empty() && chdir(line.directory.c_str()) != 0) {
    std::fprintf(stderr, "blurby: cannot start in '%s': %s\n", Shown(line.directory).c_str(),
                 std::strerror(errno));
    return 2;
  }
  return RunInteractive();
}

}  // namespace blurby
