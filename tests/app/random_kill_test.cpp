// The real program on a pseudo-terminal with the real archivers, SIGKILLed
// at random moments, the program itself or the archiver it runs, in each of
// the workflows that touch an archive or the user's FILE_ID.DIZ. After the
// next start (which undoes a killed run) every archive is whole, as its own
// archiver tests it, and holds the old description or the new one; every
// file of the user's is unchanged or changed as asked; nothing is left
// behind. A failure names the seed, which BLURBY_KILL_SEED replays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace blurby::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Counts per workflow and per target. Odd-numbered trials use ARJ and even ones ZIP, so each
// pairing of workflow and target gets ten of each format; five workflows times two targets times
// 20 gives 200 trials.
constexpr int kTrialsEach = 20;
constexpr std::string_view kMenuPrompt = "Select Choice";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kEnd = "\x1b[F";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kEsc = "\x1b";

// The four texts differ so that the bytes found in a file tell where they came from: kOld and
// kOther start inside the archive, while kMine or kNew is the user's own file beside it.
const std::string kOld = "Old description\r\n";
const std::string kOther = "other member\n";
const std::string kMine = "mine, not the archive's\r\n";
const std::string kNew = "New description\r\n";

// The form in which the checks expect a description from the editor: "Created line" has 12
// characters, so 33 spaces follow and then the line end. resize would also cut a line longer than
// 45.
std::string Pad45(const std::string& line) {
  std::string padded = line;
  padded.resize(45, ' ');
  return padded + "\r\n";
}

enum class Workflow { Edit, CreateInsert, Insert, Delete, Extract };
// None: a run left to end by itself, which measures how long the workflow takes.
enum class Target { None, Program, Archiver };

const char* NameOf(Workflow w) {
  switch (w) {
    case Workflow::Edit: return "Edit";
    case Workflow::CreateInsert: return "Create+insert";
    case Workflow::Insert: return "Insert";
    case Workflow::Delete: return "Delete";
    case Workflow::Extract: return "Extract";
  }
  return "?";
}

// The seed does double duty: it names the trial's folder, so two trials must not share one, and it
// draws the delays before a kill.
struct Trial {
  Workflow workflow;
  Target target;
  bool arj;
  std::uint64_t seed;
  std::chrono::microseconds span{150'000};  // how long the workflow takes, start-up included
};

// A file that cannot be opened gives an empty string, not an error. ChildrenOf relies on this,
// since a process may end before its /proc entry is read.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Spit(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the next command reads the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Makes one shell word of any path. Nothing can be escaped inside single quotes, so a quote closes
// the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  // A command that did not exit by itself gives -1, which no exit status can equal, so comparing
  // the result with 0 is enough to spot failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The member's bytes; "<missing>" when the archive lacks it.
std::string Member(const fs::path& work, bool arj, const std::string& name) {
  // The member is unpacked beside the work folder, not in it: there it would overwrite the user's
  // FILE_ID.DIZ or be counted as left behind. Each trial has its own parent folder, so trials
  // running at once do not collide.
  const fs::path check = work.parent_path() / "check";
  fs::remove_all(check);
  fs::create_directories(check);
  const std::string archive = Quote((work / (arj ? "A.ARJ" : "A.ZIP")).string());
  const std::string command =
      arj ? "cd " + Quote(check.string()) + " && arj e -y " + archive + " " + name + " >/dev/null 2>&1"
          : "cd " + Quote(check.string()) + " && unzip -qq -o " + archive + " " + name + " >/dev/null 2>&1";
  // The exit status is not looked at; whether the file came out decides. Callers test the archive
  // with Whole first where a damaged one must be told from one that lacks the member.
  Shell(command);
  const fs::path file = check / name;
  std::string bytes = fs::exists(file) ? Slurp(file) : "<missing>";
  fs::remove_all(check);
  return bytes;
}

bool Whole(const fs::path& work, bool arj) {
  const std::string archive = Quote((work / (arj ? "A.ARJ" : "A.ZIP")).string());
  return Shell(arj ? "arj t -y " + archive + " >/dev/null 2>&1" : "unzip -tqq " + archive + " >/dev/null 2>&1") == 0;
}

// The processes this one started, by name.
std::vector<std::pair<pid_t, std::string>> ChildrenOf(pid_t pid) {
  std::vector<std::pair<pid_t, std::string>> children;
  // The kernel lists children per thread, and this path names the main thread, whose id equals the
  // process id. The list is a line of numbers parted by spaces, and is empty once the process is
  // gone.
  std::istringstream list(Slurp("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  pid_t child = 0;
  while (list >> child) {
    std::string name = Slurp("/proc/" + std::to_string(child) + "/comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    children.emplace_back(child, name);
  }
  return children;
}

bool IsArchiver(const std::string& name) { return name == "zip" || name == "unzip" || name == "arj"; }

// What the terminal shows, from the bytes the program sent: enough of a
// terminal (cursor moves, erasing, text) to find a box's words wherever the
// program sent only the cells that changed.
class ScreenModel {
 public:
  // A cell holds a string because one glyph, such as a box-drawing line, can take several bytes in
  // UTF-8 and must still fill just one column.
  ScreenModel() : cells_(25, std::vector<std::string>(80, " ")) {}

  // The parser's state lives in members, so an escape sequence or a glyph split between two reads
  // is still put together correctly.
  void Feed(std::string_view bytes) {
    for (char c : bytes) Step(static_cast<unsigned char>(c));
  }
  // Rows are searched one at a time, so text that runs over a row's end is not found. Text still
  // standing from an earlier step does match, which is why Drive waits for words that belong to
  // the next step.
  bool Shows(std::string_view text) const {
    for (const auto& row : cells_) {
      std::string line;
      for (const std::string& cell : row) line += cell;
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  void Put(const std::string& glyph) {
    if (row_ >= 0 && row_ < 25 && col_ >= 0 && col_ < 80) cells_[row_][col_] = glyph;
    last_ = glyph;
    // The cursor stays in the last column instead of wrapping, so a further glyph overwrites that
    // cell until the program moves the cursor.
    if (col_ < 79) ++col_;
  }
  // The range is half open, and the cursor does not move. Columns are clamped here because a
  // caller may ask for more than is left of the row: 10 cells from column 75 clears 75 to 79.
  void Erase(int row, int from, int to) {
    if (row < 0 || row >= 25) return;
    for (int c = std::max(0, from); c < std::min(80, to); ++c) cells_[row][c] = " ";
  }
  // An absent, empty or zero parameter takes the default, as terminals do. "ESC[;5H" is stored as
  // -1 and 5, which puts the cursor in row 0 and column 4, counted from zero.
  int Param(std::size_t i, int otherwise) const {
    return i < params_.size() && params_[i] > 0 ? params_[i] : otherwise;
  }
  void Csi(char final) {
    switch (final) {
      case 'H': case 'f': row_ = Param(0, 1) - 1; col_ = Param(1, 1) - 1; break;
      case 'G': case '`': col_ = Param(0, 1) - 1; break;
      case 'd': row_ = Param(0, 1) - 1; break;
      case 'A': row_ -= Param(0, 1); break;
      case 'B': row_ += Param(0, 1); break;
      case 'C': col_ += Param(0, 1); break;
      case 'D': col_ -= Param(0, 1); break;
      case 'X': Erase(row_, col_, col_ + Param(0, 1)); break;
      case 'K': {
        const int mode = params_.empty() ? 0 : params_[0];
        if (mode == 0) Erase(row_, col_, 80);
        if (mode == 1) Erase(row_, 0, col_ + 1);
        if (mode == 2) Erase(row_, 0, 80);
        break;
      }
      case 'J': {
        const int mode = params_.empty() ? 0 : params_[0];
        for (int r = 0; r < 25; ++r) {
          // Only rows wholly below or above the cursor are cleared here, or all of them in mode 2.
          // For mode 0 the rest of the cursor's own row follows after the loop.
          if (mode == 2 || (mode == 0 && r > row_) || (mode == 1 && r < row_)) Erase(r, 0, 80);
        }
        if (mode == 0) Erase(row_, col_, 80);
        break;
      }
      case 'b':
        // The repeat sequence stands for a run of one glyph: a line of ten dashes may come as one
        // dash and "ESC[9b". Without it, boxes and padding would be drawn short.
        for (int i = 0; i < Param(0, 1); ++i) Put(last_);
        break;
      default: break;
    }
    // Relative moves may have left the screen; clamping after each sequence keeps the position
    // valid for whatever is drawn next.
    row_ = std::clamp(row_, 0, 24);
    col_ = std::clamp(col_, 0, 79);
  }
  void Step(unsigned char c) {
    switch (state_) {
      case State::Text:
        // Collected bytes are present only between a lead byte and the last byte of its glyph. Any
        // other byte arriving then drops the unfinished glyph and is handled on its own below.
        if (!utf8_.empty() && (c & 0xC0) == 0x80) {
          utf8_ += static_cast<char>(c);
          if (utf8_.size() == need_) {
            Put(utf8_);
            utf8_.clear();
          }
          return;
        }
        utf8_.clear();
        if (c == 0x1b) {
          state_ = State::Escape;
        } else if (c == '\r') {
          col_ = 0;
        } else if (c == '\n') {
          row_ = std::min(24, row_ + 1);
        } else if (c == '\b') {
          col_ = std::max(0, col_ - 1);
        } else if (c >= 0xC0) {
          utf8_ = std::string(1, static_cast<char>(c));
          // The lead byte tells the length: 0xE2, which starts the box-drawing glyphs, lies from
          // 0xE0 up to 0xEF, so three bytes are collected before Put.
          need_ = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        } else if (c >= 0x20 && c < 0x7f) {
          Put(std::string(1, static_cast<char>(c)));
        }
        return;
      case State::Escape:
        if (c == '[') {
          state_ = State::Csi;
          params_.clear();
          number_ = -1;
        } else if (c == ']') {
          state_ = State::Osc;
        } else if (c == '(' || c == ')' || c == '*' || c == '+' || c == '#') {
          // These sequences carry one more byte, such as the B of "ESC(B", which must be swallowed
          // or it would appear as text.
          state_ = State::Skip;
        } else {
          state_ = State::Text;
        }
        return;
      case State::Skip: state_ = State::Text; return;
      case State::Osc:
        if (c == 0x07 || c == 0x1b) state_ = State::Text;
        return;
      case State::Csi:
        if (c >= '0' && c <= '9') {
          number_ = (number_ < 0 ? 0 : number_) * 10 + (c - '0');
        } else if (c == ';') {
          params_.push_back(number_);
          number_ = -1;
        } else if (c >= 0x40 && c <= 0x7e) {
          // The last number has no semicolon after it, so it is stored here. "ESC[H" stores
          // nothing and leaves the list empty, while "ESC[2;5H" gives 2 and 5. Marks such as the ?
          // of "ESC[?25l" were passed over, and its final letter has no effect in Csi.
          if (number_ >= 0 || !params_.empty()) params_.push_back(number_);
          Csi(static_cast<char>(c));
          state_ = State::Text;
        }
        return;
    }
  }

  enum class State { Text, Escape, Csi, Osc, Skip };
  std::vector<std::vector<std::string>> cells_;
  int row_ = 0;
  int col_ = 0;
  State state_ = State::Text;
  std::vector<int> params_;
  int number_ = -1;
  std::string utf8_;
  std::size_t need_ = 0;
  std::string last_ = " ";
};

class Run {
 public:
  Run(const fs::path& home, const fs::path& work) : home_(home), work_(work) {}

  bool Start() {
    const char* path = std::getenv("PATH");
    // HOME and TMPDIR point into the trial's own folder, so whatever the program leaves there can
    // be found by the check at the end of RunTrial, and trials running at once stay apart.
    return terminal_.Start(BLURBY_BINARY,
                           {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=" + home_.string(),
                            "TMPDIR=" + (home_ / "tmp").string(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")},
                           work_.string());
  }
  // Waits for `text`; false when it did not come or the run was stopped.
  bool Await(std::string_view text) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    bool came = false;
    while (!stopped_ && Clock::now() < deadline) {
      terminal_.Poll(10);
      screen_.Feed(terminal_.Take());
      if (screen_.Shows(text)) {
        came = true;
        break;
      }
    }
    // A stop that comes at the same moment as the text wins, so that Drive sends no more keys to a
    // run that is being killed.
    return came && !stopped_;
  }
  // Waits until `text` is no longer shown.
  bool AwaitGone(std::string_view text) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!stopped_ && Clock::now() < deadline) {
      terminal_.Poll(10);
      screen_.Feed(terminal_.Take());
      if (!screen_.Shows(text)) return true;
    }
    return false;
  }
  void Send(std::string_view keys) { terminal_.Send(keys); }
  // Items count from 1, and the bar is taken to stand on the first: item 3 needs two presses of
  // Down before Enter.
  void Menu(int item) {
    for (int i = 1; i < item; ++i) Send(kDown);
    Send("\r");
  }
  // Leaves whatever it shows: Esc until it has ended.
  int EndByKeys() {
    for (int i = 0; i < 60 && terminal_.Pid() > 0; ++i) {
      Send(kEsc);
      terminal_.Settle(30);
      int status = 0;
      // waitpid without waiting returns the process id only once the program has ended. That call
      // also collects the exit status, so it is returned from here instead of asking WaitExit for
      // it again.
      if (waitpid(terminal_.Pid(), &status, WNOHANG) == terminal_.Pid()) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return terminal_.WaitExit();
  }
  void Kill() {
    // The flag goes up before the signal, so the driving thread gives up its wait as a stopped run
    // and does not sit out the 20 seconds.
    stopped_ = true;
    terminal_.Signal(SIGKILL);
  }
  pid_t Pid() const { return terminal_.Pid(); }
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  PtyTerminal& terminal() { return terminal_; }

 private:
  fs::path home_;
  fs::path work_;
  PtyTerminal terminal_;
  ScreenModel screen_;
  // Atomic because the killer thread sets it while the driving thread reads it in its waits, and
  // the other way round when the workflow ends first.
  std::atomic<bool> stopped_{false};
};

// The keys of one workflow, each step waiting for what the program shows.
void Drive(Run& run, const Trial& trial) {
  const std::string archive = trial.arj ? "A.ARJ" : "A.ZIP";
  if (!run.Await(kMenuPrompt)) return;
  // Choosing ARJ goes through the menu as a user would do it. The wait for the new setting makes
  // sure the workflow's own keys reach the menu and not the selection box.
  if (trial.arj) {
    run.Menu(7);
    if (!run.Await("Select Default Archive")) return;
    run.Send("\r");
    if (!run.Await("Selected Archive : ARJ")) return;
  }
  switch (trial.workflow) {
    case Workflow::Edit:
      run.Menu(3);
      if (!run.Await("Select file")) return;
      run.Send("\r");
      if (!run.Await("F10=Save")) return;
      // End puts the cursor behind the existing text, so the typed words give "Old description
      // edited", the line RunTrial looks for in the archive.
      run.Send(kEnd);
      run.Send(" edited");
      run.Send(kF10);
      if (!run.Await("inserted into " + archive + " - Any Key To Continue")) return;
      run.Send(" ");
      if (!run.Await("Updated in " + archive + " - Any Key For Menu")) return;
      run.Send(" ");
      break;
    case Workflow::CreateInsert:
      run.Menu(2);
      if (!run.Await("F10=Save")) return;
      run.Send("Created line");
      run.Send(kF10);
      if (!run.Await("Select file")) return;
      run.Send("\r");
      if (!run.Await("(Y/N)")) return;
      run.Send("y");
      if (!run.Await("inserted into " + archive + " - Any Key To Continue")) return;
      run.Send(" ");
      break;
    case Workflow::Insert:
      run.Menu(4);
      if (!run.Await("Select file")) return;
      run.Send("\r");
      if (!run.Await("inserted into " + archive + " - Any Key To Continue")) return;
      run.Send(" ");
      if (!run.Await("Inserted into " + archive + " - Any Key For Menu")) return;
      run.Send(" ");
      break;
    case Workflow::Delete:
      run.Menu(6);
      if (!run.Await("Select file")) return;
      run.Send("\r");
      if (!run.Await("deleted from " + archive + " - Any Key For Menu")) return;
      run.Send(" ");
      break;
    case Workflow::Extract:
      run.Menu(5);
      if (!run.Await("Select file")) return;
      run.Send("\r");
      if (!run.Await("Extracted from " + archive + " - Any Key For Menu")) return;
      run.Send(" ");
      break;
  }
  // The last key was only sent, not yet acted upon. Waiting for the box to go makes the measured
  // time include its closing, and a kill after this counts as one at the menu.
  run.AwaitGone("Any Key");
}

// How the kills fell, for the summary.
struct Tally {
  std::atomic<int> midway{0};       // the program killed before its workflow ended
  std::atomic<int> afterwards{0};   // ... or only at the menu again
  std::atomic<int> archivers{0};    // an archiver killed
  std::atomic<int> missed{0};       // no archiver caught running
};

// One trial: what went wrong, or "" when all is well.
std::string RunTrial(const Trial& trial, const fs::path& base, Tally& tally,
                     std::chrono::microseconds* took = nullptr) {
  const fs::path home = base / ("trial-" + std::to_string(trial.seed));
  const fs::path work = home / "work";
  fs::create_directories(work);
  fs::create_directories(home / "tmp");
  fs::create_directories(home / "member");
  Spit(home / "member" / "FILE_ID.DIZ", kOld);
  Spit(home / "member" / "OTHER.TXT", kOther);
  const std::string archive = (work / (trial.arj ? "A.ARJ" : "A.ZIP")).string();
  Shell("cd " + Quote((home / "member").string()) +
        (trial.arj ? " && arj a -y " + Quote(archive) + " FILE_ID.DIZ OTHER.TXT >/dev/null 2>&1"
                   : " && zip -q -X " + Quote(archive) + " FILE_ID.DIZ OTHER.TXT"));
  // The originals go once they are packed, so the only loose FILE_ID.DIZ is the user's, written
  // next.
  fs::remove_all(home / "member");
  // Insert needs a file to put in, and CreateInsert must start without one. The others get a file
  // unlike the archive's, so a run that wrongly touches it shows.
  switch (trial.workflow) {
    case Workflow::Insert: Spit(work / "FILE_ID.DIZ", kNew); break;
    case Workflow::CreateInsert: break;
    default: Spit(work / "FILE_ID.DIZ", kMine); break;
  }

  // Both delays are drawn in the same order whatever the target, so a seed and a span give the
  // same pair each time. The span is measured anew in each test run, and the program's delay
  // scales with it.
  std::mt19937_64 random(trial.seed);
  // Up to about as long as a workflow takes.
  const auto killAfter = std::chrono::microseconds(
      std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(1, trial.span.count()))(random));
  // Archivers here run for a millisecond or a few.
  const auto archiverAfter = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1'500)(random));
  std::string killed = "nothing";
  {
    Run run(home, work);
    if (!run.Start()) return "the program could not be started";
    const pid_t pid = run.Pid();
    const auto began = Clock::now();
    std::thread killer([&] {
      const auto start = Clock::now();
      if (trial.target == Target::None) return;
      if (trial.target == Target::Program) {
        while (Clock::now() - start < killAfter && !run.Stopped()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!run.Stopped()) {
          run.Kill();
          killed = "the program after " + std::to_string(killAfter.count()) + " us";
        }
        return;
      }
      // The archiver: some moment after it appears (the next one, when it
      // ended sooner).
      pid_t seen = 0;
      Clock::time_point first;
      while (!run.Stopped() && Clock::now() - start < std::chrono::seconds(8)) {
        for (const auto& [child, name] : ChildrenOf(pid)) {
          if (!IsArchiver(name)) continue;
          // A new process id starts the clock afresh. With a delay of 900 us, an archiver that
          // ends after 600 us escapes, and the next one gets its own full 900 us.
          if (child != seen) {
            seen = child;
            first = Clock::now();
          }
          if (Clock::now() - first >= archiverAfter) {
            kill(child, SIGKILL);
            killed = name + " after " + std::to_string(archiverAfter.count()) + " us";
            run.Stop();  // the keys end it from here
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
    Drive(run, trial);
    if (took != nullptr) *took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    if (trial.target == Target::None) {
      run.Send(kEsc);
      if (run.terminal().WaitExit() != 0) return "the workflow did not end normally";
      run.Stop();
    } else if (trial.target == Target::Program) {
      // Still not killed: the workflow ended first; kill it at the menu.
      (run.Stopped() ? tally.midway : tally.afterwards)++;
      if (!run.Stopped()) run.Kill();
    } else {
      // Ends the killer's search when no archiver was caught; otherwise the join below could wait
      // out its eight seconds.
      run.Stop();
    }
    killer.join();
    // Read only after the join, when the killer thread can no longer write to it.
    if (trial.target == Target::Archiver) (killed == "nothing" ? tally.missed : tally.archivers)++;
    // Here only the archiver was killed and the program still runs, so it is left by keys and gets
    // the chance to clean up after the failure itself.
    if (trial.target == Target::Archiver) run.EndByKeys();
  }
  // The next start undoes what a killed run left.
  {
    // The same home and work folders as before, so that this start meets whatever the killed run
    // left in them.
    Run next(home, work);
    if (!next.Start()) return "the next start failed";
    // Each box shown at start-up is answered with a space, five at most; the loop ends as soon as
    // the output holds no such prompt.
    for (int i = 0; i < 5; ++i) {
      next.terminal().Settle(60);
      if (next.terminal().Take().find("Any Key To Continue") == std::string::npos) break;
      next.Send(" ");
    }
    next.Send(kEsc);
    if (next.terminal().WaitExit() != 0) return "the next start did not end normally (killed " + killed + ")";
  }

  std::ostringstream wrong;
  const bool arj = trial.arj;
  if (!fs::exists(archive)) {
    wrong << "the archive is gone; ";
  } else if (!Whole(work, arj)) {
    wrong << "the archive is not whole; ";
  } else {
    const std::string description = Member(work, arj, "FILE_ID.DIZ");
    std::set<std::string> allowed = {kOld};
    // Left alone, it does what was asked.
    if (trial.target == Target::None && trial.workflow != Workflow::Extract) allowed.clear();
    switch (trial.workflow) {
      case Workflow::Edit: allowed.insert(Pad45("Old description edited")); break;
      case Workflow::CreateInsert: allowed.insert(Pad45("Created line")); break;
      case Workflow::Insert: allowed.insert(kNew); break;
      case Workflow::Delete: allowed.insert("<missing>"); break;
      case Workflow::Extract: break;
    }
    if (!allowed.count(description)) wrong << "the archive's FILE_ID.DIZ is [" << description << "]; ";
    if (Member(work, arj, "OTHER.TXT") != kOther) wrong << "the other member changed; ";
  }
  const fs::path user = work / "FILE_ID.DIZ";
  const std::string userFile = fs::exists(user) ? Slurp(user) : "<missing>";
  std::set<std::string> allowedUser;
  const bool alone = trial.target == Target::None;
  switch (trial.workflow) {
    case Workflow::Edit:
    case Workflow::Delete: allowedUser = {kMine}; break;
    // Extract replaces the user's file: left alone it must hold the archive's text, and after a
    // kill either text will do, but nothing in between.
    case Workflow::Extract: allowedUser = alone ? std::set<std::string>{kOld} : std::set<std::string>{kMine, kOld}; break;
    case Workflow::Insert: allowedUser = alone ? std::set<std::string>{"<missing>"} : std::set<std::string>{kNew, "<missing>"}; break;
    case Workflow::CreateInsert:
      allowedUser = alone ? std::set<std::string>{"<missing>"} : std::set<std::string>{Pad45("Created line"), "<missing>"};
      break;
  }
  if (!allowedUser.count(userFile)) wrong << "the user's FILE_ID.DIZ is [" << userFile << "]; ";
  // Each half was accepted above: the archive may hold the old text, and the user's file may be
  // gone. Both together would mean the new description is lost, so the pair is checked here.
  if (trial.workflow == Workflow::Insert && userFile == "<missing>" && fs::exists(archive) &&
      Member(work, arj, "FILE_ID.DIZ") != kNew) {
    wrong << "the user's FILE_ID.DIZ is gone but not in the archive; ";
  }
  std::vector<std::string> debris;
  for (const auto& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    if (name != "A.ZIP" && name != "A.ARJ" && name != "FILE_ID.DIZ") debris.push_back(name);
  }
  for (const auto& entry : fs::directory_iterator(home / "tmp")) debris.push_back("tmp/" + entry.path().filename().string());
  const fs::path state = home / ".local" / "state" / "blurby";
  // The folder itself may stay; only entries in it count as left behind.
  if (fs::exists(state)) {
    for (const auto& entry : fs::directory_iterator(state)) debris.push_back("record " + entry.path().filename().string());
  }
  if (!debris.empty()) {
    wrong << "left behind:";
    for (const std::string& name : debris) wrong << " " << name;
    wrong << "; ";
  }
  const std::string problems = wrong.str();
  if (problems.empty()) {
    fs::remove_all(home);
    return {};
  }
  return problems + "(killed " + killed + ")";
}

TEST(RandomKillTest, EveryArchiveAndUserFileSurvivesSigkillAtAnyMoment) {
  for (const char* tool : {"zip", "unzip", "arj"}) {
    if (Shell(std::string("command -v ") + tool + " >/dev/null 2>&1") != 0) GTEST_SKIP() << tool << " is not installed";
  }
  std::uint64_t seed = std::random_device{}();
  // The one seed yields the trial seeds in a fixed order, the two undisturbed runs of a workflow
  // before its 40 kills, so changing the loops changes which trials a given seed stands for.
  if (const char* given = std::getenv("BLURBY_KILL_SEED")) seed = std::strtoull(given, nullptr, 10);
  std::vector<Trial> trials;
  std::mt19937_64 seeds(seed);
  TempDir base;
  Tally unused;
  for (Workflow workflow : {Workflow::Edit, Workflow::CreateInsert, Workflow::Insert, Workflow::Delete, Workflow::Extract}) {
    // Each workflow once undisturbed: it must do what it is asked, and its
    // length is the span the kills fall in.
    std::chrono::microseconds span[2] = {};
    for (bool arj : {false, true}) {
      const Trial alone{workflow, Target::None, arj, seeds()};
      const std::string problem = RunTrial(alone, base.path(), unused, &span[arj ? 1 : 0]);
      // Stops the test at once, because kills in a workflow that fails by itself would prove
      // nothing. These runs go one at a time, before the pool starts, so their length is measured
      // without its load.
      ASSERT_EQ(problem, "") << NameOf(workflow) << (arj ? " ARJ" : " ZIP") << " left alone";
    }
    for (Target target : {Target::Program, Target::Archiver}) {
      for (int i = 0; i < kTrialsEach; ++i) {
        // Odd i means ARJ, and the span array is filled in the same order, so each trial gets the
        // length measured for its own format.
        trials.push_back({workflow, target, i % 2 == 1, seeds(), span[i % 2]});
      }
    }
  }
  std::mutex lock;
  std::vector<std::string> failures;
  std::atomic<std::size_t> next{0};
  Tally tally;
  // Most of a trial is waiting (a failure box stays three seconds): more
  // trials at once than cores.
  constexpr unsigned workers = 16;
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      // Taking the number and raising the counter is one atomic step, so no two workers get the
      // same trial and no lock is needed for handing them out.
      for (std::size_t i = next++; i < trials.size(); i = next++) {
        const Trial& trial = trials[i];
        const std::string problem = RunTrial(trial, base.path(), tally);
        if (problem.empty()) continue;
        // Held only to add a line to the shared list; the trial itself has run without it, so the
        // workers do not wait for each other.
        std::lock_guard<std::mutex> hold(lock);
        failures.push_back(std::string(NameOf(trial.workflow)) + (trial.arj ? " ARJ" : " ZIP") + ", killing " +
                           (trial.target == Target::Program ? "the program" : "the archiver") + ", trial seed " +
                           std::to_string(trial.seed) + ": " + problem);
      }
    });
  }
  // All workers must be done before the tallies and the list of failures are read, which happens
  // below without the lock.
  for (std::thread& worker : pool) worker.join();
  std::printf("random kills (seed %llu): the program %d times midway, %d times at the menu; "
              "an archiver %d times, none caught running %d times\n",
              static_cast<unsigned long long>(seed), tally.midway.load(), tally.afterwards.load(),
              tally.archivers.load(), tally.missed.load());
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << trials.size()
                                << " trials failed; BLURBY_KILL_SEED=" << seed << " runs them again";
}

}  // namespace
}  // namespace blurby::test
