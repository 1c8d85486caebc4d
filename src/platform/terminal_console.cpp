#include "platform/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/cp437_fallback.h"
#include "platform/job_control.h"
#include "platform/key_decoder.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_safety.h"
#include "platform/video.h"

// Last: curses defines macros with common names.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace blurby::platform {

namespace {
// How long the input must stay quiet after an Esc (or after each later byte
// of a sequence) before it counts as the Esc key rather than the start of a
// key's sequence. Long enough for a slow or remote link to deliver the rest of
// an arrow key; ESCDELAY overrides it, as in other curses programs.
constexpr int kDefaultEscapeDelayMs = 300;
// A wait for a key wakes this often: curses sees a resize signal only when
// its read is interrupted, and one that arrives just before the read begins
// (as after an archiver ran and the screen was painted anew) would leave the
// picture at the old size until the next key.
constexpr int kResizeCheckMs = 200;
// xterm: send Alt+key as Esc + key instead of setting the eighth bit. The
// terminal's own setting is saved first and put back, not switched off, so a
// user who had it on keeps it; terminals without these ignore them.
constexpr const char* kMetaSendsEscapeSave = "\033[?1036s";
constexpr const char* kMetaSendsEscapeOn = "\033[?1036h";
constexpr const char* kMetaSendsEscapeRestore = "\033[?1036r";
constexpr std::string_view kTooSmall =
    "BLURBY needs a terminal of at least 80 x 24 - please enlarge this window";
constexpr std::string_view kTooSmallShort = "BLURBY needs 80 x 24 - enlarge this window";
// Cursor styles of the set-cursor-style capability (DECSCUSR).
constexpr int kStyleDefault = 0;
constexpr int kStyleBlinkingBlock = 1;
constexpr int kStyleBlinkingUnderline = 3;

struct TerminfoKey {
  const char* capability;
  KeyPress key;
};
constexpr std::array<TerminfoKey, 19> kTerminfoKeys = {{
    {"kf1", {0, 59}},     {"kf2", {0, 60}},     {"kf3", {0, 61}},    {"kf4", {0, 62}},
    {"kf5", {0, 63}},     {"kf6", {0, 64}},     {"kf7", {0, 65}},    {"kf8", {0, 66}},
    {"kf9", {0, 67}},     {"kf10", {0, 68}},    {"khome", {0, 71}},  {"kcuu1", {0, 72}},
    {"kpp", {0, 73}},     {"kcub1", {0, 75}},   {"kcuf1", {0, 77}},  {"kend", {0, 79}},
    {"kcud1", {0, 80}},   {"knp", {0, 81}},     {"kich1", {0, 82}},
}};
constexpr std::array<TerminfoKey, 4> kTerminfoMoreKeys = {{
    {"kdch1", {0, 83}}, {"kLFT5", {0, 115}}, {"kRIT5", {0, 116}}, {"kcbt", {0, 15}},
}};

const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

// A capability as plain bytes: terminfo padding ("$<5>") is for tputs only.
std::string WithoutPadding(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// A control string sent at once. putp goes through stdio, curses output does
// not; without the flush the string would wait in stdio's buffer until exit.
void SendControl(const char* text) {
  if (!text) return;
  putp(text);
  std::fflush(stdout);
}

// Writes all of `bytes` to the terminal, past interruptions.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int EscapeDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (!value || !*value) return kDefaultEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 1 || ms > 10000) return kDefaultEscapeDelayMs;
  return static_cast<int>(ms);
}
}  // namespace

struct TerminalConsole::State {
  SCREEN* screen = nullptr;
  bool open = false;   // curses is running
  bool ready = false;  // ... and the terminal fully set up
  bool utf8 = false;
  ColourPlan plan;
  std::array<wchar_t, 256> glyph{};      // Unicode glyph of each code page 437 byte
  std::array<bool, 256> glyphFits{};     // shown as that glyph (one column wide, UTF-8 locale)
  std::array<FallbackGlyph, 256> fallback{};
  KeyQueue keys;
  int escapeDelayMs = kDefaultEscapeDelayMs;

  VideoMemory shown;  // what the terminal shows (or would, when large enough)
  bool haveShown = false;
  bool fullRepaint = true;
  bool tooSmall = false;
  int cursorVisibility = -1;  // as last set with curs_set; -1 unknown
  int cursorStyle = -1;       // as last sent with Ss; -1 unknown
  bool cursorStyleUsed = false;
  bool cursorHideable = true;
  bool noticeShown = false;
  const char* setCursorStyle = nullptr;
  bool alternateScreen = false;
  bool inputLost = false;
  bool childRunning = false;     // between BeginChildProgram and EndChildProgram
  bool suspendDeferred = false;  // Ctrl+Z while it ran: stop once it has ended

  // Small updates go out as our own bytes (see SendChangesDirectly).
  struct DirectOutput {
    const char* moveTo = nullptr;      // cup
    const char* home = nullptr;        // home, shorter than cup to the first cell
    const char* foreground = nullptr;  // setaf
    const char* background = nullptr;  // setab
    const char* normal = nullptr;      // sgr0
    const char* eraseChars = nullptr;  // ech, only where erasing keeps the background (bce)
  } direct;
  bool directUsable = false;
  int cursesRow = -1;  // where curses left the cursor after its last refresh
  int cursesCol = -1;

  bool Start(std::string& error);
  void Stop();
  void Draw(const VideoMemory& video);
  void DrawCell(int row, int col, const Cell& cell);
  void PlaceCursor(const CursorState& cursor);
  void ShowNotice();
  bool SendChangesDirectly(const VideoMemory& video);
  void AppendColours(std::string& out, const CellLook& look, short& foreground, short& background) const;
  void OnResize();
  void Suspend();
  void OnJobSignals();
  int ReadInput(int timeoutMs);
  bool Deliverable(KeyPress key) const { return !tooSmall || (key.ch == 27); }
};

namespace {

// TERM as it can be shown in a message: whatever set it may have put
// escape sequences in it, which would act on the terminal.
std::string ShownTerm(std::string_view term) {
  std::string out(term);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return out;
}

}  // namespace

bool TerminalConsole::State::Start(std::string& error) {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  termios shellModes{};
  if (tcgetattr(STDIN_FILENO, &shellModes) != 0) {
    error = "standard input is not a terminal";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the kind of terminal is unknown";
    return false;
  }
  ArmTerminalRestore(fileno(stdout), STDIN_FILENO, shellModes);
  ArmJobControl();
  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    DisarmJobControl();
    DisarmTerminalRestore();
    error = "cannot use the terminal type \"" + ShownTerm(term) + "\" (no terminfo description for it)";
    return false;
  }
  set_term(screen);
  open = true;
  if (Capability("cup") == nullptr) {
    error = "the terminal type \"" + ShownTerm(term) + "\" cannot place the cursor, which a full-screen program needs";
    return false;  // Open stops curses again
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded here, from terminfo and a table
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (!NoColourRequested(std::getenv("NO_COLOR")) && has_colors() && start_color() == OK) {
    plan = PlanColours(COLORS, COLOR_PAIRS);
  } else {
    plan = PlanColours(0, 0);
  }
  for (std::size_t i = 0; i < plan.pairs.size(); ++i)
    init_pair(static_cast<short>(i + 1), plan.pairs[i].foreground, plan.pairs[i].background);

  for (int ch = 0; ch < 256; ++ch) {
    const auto i = static_cast<std::size_t>(ch);
    glyph[i] = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    glyphFits[i] = utf8 && wcwidth(glyph[i]) == 1;
    fallback[i] = Cp437Fallback(static_cast<std::uint8_t>(ch));
  }

  KeyDecoder decoder(utf8);
  for (const TerminfoKey& key : kTerminfoKeys)
    if (const char* sequence = Capability(key.capability)) decoder.AddSequence(sequence, key.key);
  for (const TerminfoKey& key : kTerminfoMoreKeys)
    if (const char* sequence = Capability(key.capability)) decoder.AddSequence(sequence, key.key);
  keys = KeyQueue(std::move(decoder));
  escapeDelayMs = EscapeDelayMs();

  setCursorStyle = Capability("Ss");
  alternateScreen = Capability("smcup") != nullptr;
  tooSmall = LINES < kShownRows || COLS < kScreenCols;
  SendControl(kMetaSendsEscapeSave);
  SendControl(kMetaSendsEscapeOn);

  direct.moveTo = Capability("cup");
  direct.home = Capability("home");
  direct.foreground = Capability("setaf");
  direct.background = Capability("setab");
  direct.normal = Capability("sgr0");
  if (tigetflag(const_cast<char*>("bce")) > 0) direct.eraseChars = Capability("ech");
  directUsable = utf8 && plan.colour && direct.foreground && direct.background && direct.normal &&
                 !std::strchr(direct.normal, '$');  // padding needs tputs

  // What a signal handler writes to give the terminal back in one go.
  std::string restore;
  if (setCursorStyle) restore += WithoutPadding(tiparm(setCursorStyle, kStyleDefault));
  restore += kMetaSendsEscapeRestore;
  restore += WithoutPadding(Capability("sgr0"));
  restore += WithoutPadding(Capability("cnorm"));
  restore += WithoutPadding(Capability("rmcup"));
  if (!alternateScreen) restore += "\r\n";
  SetTerminalRestoreBytes(restore);
  ready = true;
  return true;
}

void TerminalConsole::State::Stop() {
  if (!open) return;
  open = false;
  DisarmJobControl();
  DisarmTerminalRestore();
  if (ready) {
    ready = false;
    if (!alternateScreen) {
      // Nothing to switch back to: at least leave a clean screen.
      werase(stdscr);
      wrefresh(stdscr);
    }
    if (setCursorStyle && cursorStyleUsed) SendControl(tiparm(setCursorStyle, kStyleDefault));
    SendControl(kMetaSendsEscapeRestore);
    curs_set(1);
  }
  endwin();
  delscreen(screen);
  screen = nullptr;
}

void TerminalConsole::State::DrawCell(int row, int col, const Cell& cell) {
  const CellLook& look = plan.looks[cell.attr];
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  const std::uint8_t ch = look.blank ? std::uint8_t{' '} : cell.ch;
  if (cell.unicode != 0 && !look.blank && utf8) {
    const wchar_t text[2] = {static_cast<wchar_t>(cell.unicode), L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attrs, look.pair, nullptr);
    mvwadd_wchnstr(stdscr, row, col, &wide, 1);
  } else if (glyphFits[ch]) {
    const wchar_t text[2] = {glyph[ch], L'\0'};
    cchar_t wide{};
    setcchar(&wide, text, attrs, look.pair, nullptr);
    mvwadd_wchnstr(stdscr, row, col, &wide, 1);
  } else {
    const FallbackGlyph stand = fallback[ch];
    chtype narrow = stand.lineDrawing ? NCURSES_ACS(stand.ch) : static_cast<unsigned char>(stand.ch);
    narrow |= attrs | static_cast<chtype>(COLOR_PAIR(look.pair));
    mvwaddchnstr(stdscr, row, col, &narrow, 1);
  }
}

void TerminalConsole::State::PlaceCursor(const CursorState& cursor) {
  const bool insertShape = cursor.endLine - cursor.startLine >= 4;
  // Without a cursor-style capability the "very visible" cursor is the
  // terminal's way to a bigger one (a block on the Linux console).
  int visibility = 0;
  if (!cursor.hidden) visibility = (insertShape && !setCursorStyle) ? 2 : 1;
  if (visibility != cursorVisibility) {
    cursorHideable = curs_set(visibility) != ERR || visibility != 0;
    cursorVisibility = visibility;
    cursorStyle = -1;  // the visibility string may have reset the style
  }
  if (visibility != 0 && setCursorStyle) {
    const int style = insertShape ? kStyleBlinkingBlock : kStyleBlinkingUnderline;
    if (style != cursorStyle) {
      SendControl(tiparm(setCursorStyle, style));
      cursorStyle = style;
      cursorStyleUsed = true;
    }
  }
  if (visibility == 0 && !cursorHideable) {
    // A terminal that cannot hide its cursor gets it out of the way.
    wmove(stdscr, kShownRows - 1, kScreenCols - 1);
    return;
  }
  const int row = std::clamp(cursor.row, 1, kShownRows) - 1;
  const int col = std::clamp(cursor.col, 1, kScreenCols) - 1;
  wmove(stdscr, row, col);
}

void TerminalConsole::State::AppendColours(std::string& out, const CellLook& look, short& foreground,
                                           short& background) const {
  const ColourPair& colours = plan.pairs[static_cast<std::size_t>(look.pair - 1)];
  if (colours.foreground != foreground) {
    out += WithoutPadding(tiparm(direct.foreground, colours.foreground));
    foreground = colours.foreground;
  }
  if (colours.background != background) {
    out += WithoutPadding(tiparm(direct.background, colours.background));
    background = colours.background;
  }
}

// A moved highlight or a changed field is a few runs of cells. Curses sends
// them with a separate code per colour, every space written out, and ends each
// refresh by resetting the colours in 30 bytes. For runs of one-column glyphs
// in plain colours this sends the runs itself: a move, the colours where they
// change, the text, trailing spaces as one erase where the terminal erases in
// the current colour; then the reset and the move back to where curses left
// the cursor. Curses's picture of the terminal is then brought up to date, so
// its refresh afterwards finds nothing to send. False, with nothing sent,
// for anything else (bold, blinking or reverse looks, line-drawing stand-ins,
// the last cell, whose writing may scroll): curses sends that.
bool TerminalConsole::State::SendChangesDirectly(const VideoMemory& video) {
  if (!directUsable || cursesRow < 0 || cursesCol < 0) return false;
  constexpr int kShortestErase = 6;  // fewer spaces cost less than the erase code
  std::string out;
  short foreground = -1;  // unknown: the first run sets both
  short background = -1;
  for (int row = 1; row <= kShownRows; ++row) {
    int col = 1;
    while (col <= kScreenCols) {
      if (*video.CellAt(row, col) == *shown.CellAt(row, col)) {
        ++col;
        continue;
      }
      int end = col;
      while (end <= kScreenCols && *video.CellAt(row, end) != *shown.CellAt(row, end)) ++end;
      if (row == kShownRows && end > kScreenCols) return false;
      // Spaces at the run's end, in the colours of its last cell.
      int spaces = 0;
      while (end - spaces - 1 >= col) {
        const Cell& cell = *video.CellAt(row, end - spaces - 1);
        const CellLook& look = plan.looks[cell.attr];
        const bool space = look.blank || cell.ch == ' ';
        if (!space || cell.attr != video.CellAt(row, end - 1)->attr) break;
        ++spaces;
      }
      if (!direct.eraseChars || spaces < kShortestErase) spaces = 0;
      out += WithoutPadding(tiparm(direct.moveTo, row - 1, col - 1));
      for (int at = col; at < end; ++at) {
        const Cell& cell = *video.CellAt(row, at);
        const CellLook& look = plan.looks[cell.attr];
        const std::uint8_t ch = look.blank ? std::uint8_t{' '} : cell.ch;
        const bool unicode = cell.unicode != 0 && !look.blank;
        if (look.bold || look.blink || look.reverse || look.pair <= 0 || (unicode ? !utf8 : !glyphFits[ch]))
          return false;
        AppendColours(out, look, foreground, background);
        if (at < end - spaces) AppendUtf8(out, unicode ? cell.unicode : static_cast<char32_t>(glyph[ch]));
      }
      if (spaces > 0) out += WithoutPadding(tiparm(direct.eraseChars, spaces));
      col = end;
    }
  }
  if (out.empty()) return true;
  out += WithoutPadding(direct.normal);
  if (cursesRow == 0 && cursesCol == 0 && direct.home) {
    out += WithoutPadding(direct.home);
  } else {
    out += WithoutPadding(tiparm(direct.moveTo, cursesRow, cursesCol));
  }
  std::fflush(stdout);
  WriteAll(fileno(stdout), out);
  return true;
}

void TerminalConsole::State::Draw(const VideoMemory& video) {
  const bool everything = fullRepaint || !haveShown;
  if (everything) werase(stdscr);
  const bool sentDirectly = !everything && SendChangesDirectly(video);
  for (int row = 1; row <= kShownRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = *video.CellAt(row, col);
      if (everything || cell != *shown.CellAt(row, col)) DrawCell(row - 1, col - 1, cell);
    }
  }
  if (&shown != &video) shown = video;
  haveShown = true;
  noticeShown = false;
  // The terminal already shows these cells: curses is told so, and its
  // refresh finds only the cursor left to place.
  if (sentDirectly) copywin(stdscr, curscr, 0, 0, 0, 0, kShownRows - 1, kScreenCols - 1, FALSE);
  if (fullRepaint) clearok(curscr, TRUE);
  fullRepaint = false;
  PlaceCursor(video.cursor);
  wrefresh(stdscr);
  getyx(stdscr, cursesRow, cursesCol);
}

void TerminalConsole::State::ShowNotice() {
  werase(stdscr);
  const std::string_view text = static_cast<int>(kTooSmall.size()) <= COLS ? kTooSmall : kTooSmallShort;
  mvwaddnstr(stdscr, 0, 0, text.data(), std::min(static_cast<int>(text.size()), std::max(COLS, 1)));
  curs_set(0);
  cursorVisibility = 0;
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  noticeShown = true;
  fullRepaint = true;  // the picture comes back whole
}

void TerminalConsole::State::OnResize() {
  tooSmall = LINES < kShownRows || COLS < kScreenCols;
  fullRepaint = true;
  if (tooSmall) {
    ShowNotice();
  } else if (haveShown) {
    Draw(shown);
  }
}

// Ctrl+Z, or a SIGTSTP from outside: the terminal goes back to the modes it
// was found in (as at exit), the program stops as a shell job, and `fg`
// brings back the whole picture in the program's modes.
void TerminalConsole::State::Suspend() {
  if (!ready || !CanStopAsJob()) return;
  if (childRunning) {
    suspendDeferred = true;
    return;
  }
  if (setCursorStyle && cursorStyleUsed) SendControl(tiparm(setCursorStyle, kStyleDefault));
  SendControl(kMetaSendsEscapeRestore);
  endwin();  // the shell's modes, the normal screen, a visible cursor
  std::fflush(stdout);
  StopAsJob();
  SendControl(kMetaSendsEscapeSave);
  SendControl(kMetaSendsEscapeOn);
  cursorStyle = -1;
  // The first refresh after endwin puts curses back: raw mode, the
  // alternate screen, the cursor as it was; the size is read anew.
  wrefresh(stdscr);
  OnResize();
}

void TerminalConsole::State::OnJobSignals() {
  if (!ready) return;
  if (TakeStopRequest()) Suspend();
  if (TakeContinued()) {
    // Stopped from outside (SIGSTOP) and continued: whoever had the terminal
    // meanwhile may have changed its modes and drawn over the picture.
    reset_prog_mode();
    SendControl(kMetaSendsEscapeOn);
    curs_set(1);  // curses skips a visibility it believes is already set
    cursorVisibility = -1;
    cursorStyle = -1;
    fullRepaint = true;
    if (tooSmall) {
      ShowNotice();
    } else if (haveShown) {
      Draw(shown);
    }
  }
}

int TerminalConsole::State::ReadInput(int timeoutMs) {
  wtimeout(stdscr, timeoutMs);
  const int c = wgetch(stdscr);
  if (c == ERR && timeoutMs != 0) {
    // Not a key in time, or the terminal has gone away.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) inputLost = true;
  }
  return c;
}

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {}

TerminalConsole::~TerminalConsole() { Close(); }

TerminalConsole::Opened TerminalConsole::Open() {
  Opened opened;
  std::unique_ptr<TerminalConsole> console(new TerminalConsole());
  if (!console->state_->Start(opened.error)) {
    console->state_->Stop();
    return opened;
  }
  opened.console = std::move(console);
  return opened;
}

void TerminalConsole::Close() { state_->Stop(); }

void TerminalConsole::Present(const VideoMemory& video) {
  State& s = *state_;
  if (!s.open) return;
  s.OnJobSignals();
  if (s.tooSmall) {
    s.shown = video;  // shown once the terminal is large enough
    s.haveShown = true;
    if (!s.noticeShown) s.ShowNotice();
    return;
  }
  s.Draw(video);
}

std::optional<KeyPress> TerminalConsole::ReadKey(bool block) {
  State& s = *state_;
  if (!s.open || s.inputLost) {
    // No keyboard any more: Esc unwinds every screen, so the program ends.
    if (block) return KeyPress{27, 0};
    return std::nullopt;
  }
  for (;;) {
    s.OnJobSignals();
    if (auto key = s.keys.Next(false, NowMs())) {
      if (s.Deliverable(*key)) return key;
      continue;
    }
    if (s.keys.TakeSuspend()) {
      s.Suspend();
      continue;
    }
    const bool partial = s.keys.HasPendingBytes();
    const int c = s.ReadInput(partial ? s.escapeDelayMs : (block ? kResizeCheckMs : 0));
    if (c == ERR) {
      if (partial) {
        if (auto key = s.keys.Next(true, NowMs()); key && s.Deliverable(*key)) return key;
        if (s.keys.TakeSuspend()) s.Suspend();
        continue;
      }
      if (s.inputLost) return block ? std::optional<KeyPress>(KeyPress{27, 0}) : std::nullopt;
      if (!block) return std::nullopt;
      continue;
    }
    if (c == KEY_RESIZE) {
      s.OnResize();
      continue;
    }
    if (c >= 0 && c <= 255) s.keys.Feed(static_cast<char>(c));
  }
}

void TerminalConsole::DiscardTypeAhead() {
  State& s = *state_;
  s.keys.Clear();
  if (s.open) flushinp();
}

void TerminalConsole::Bell() {
  if (state_->open) beep();
}

void TerminalConsole::BeginChildProgram() {
  state_->childRunning = true;
  // Whatever the program drew before the child starts is on the screen
  // while the child runs.
  Present(Video());
}

bool TerminalConsole::InterruptTyped() {
  State& s = *state_;
  if (!s.open || s.inputLost) return false;
  bool interrupt = false;
  for (;;) {
    const int c = s.ReadInput(0);
    if (c == ERR) break;
    if (c == KEY_RESIZE) {
      s.OnResize();
      continue;
    }
    if (c == 3) {
      interrupt = true;
      continue;
    }
    if (c >= 0 && c <= 255) s.keys.Feed(static_cast<char>(c));
  }
  return interrupt;
}

bool TerminalConsole::StopKeyTyped() {
  State& s = *state_;
  if (!s.open || s.inputLost) return false;
  bool stop = false;
  for (int c = s.ReadInput(0); c != ERR; c = s.ReadInput(0)) {
    if (c == KEY_RESIZE) {
      s.OnResize();
      continue;
    }
    if (c == 3) {
      stop = true;
      continue;
    }
    // Esc alone, or the start of a key's sequence: whether more follows
    // within the Esc delay tells which.
    while (c == 27 && !s.keys.HasPendingBytes()) {
      const int next = s.ReadInput(s.escapeDelayMs);
      if (next == ERR) return true;
      s.keys.Feed('\x1b');
      c = next;
    }
    if (c == 3) {
      stop = true;
    } else if (c == KEY_RESIZE) {
      s.OnResize();
    } else if (c >= 0 && c <= 255) {
      s.keys.Feed(static_cast<char>(c));
    }
  }
  return stop;
}

void TerminalConsole::EndChildProgram() {
  State& s = *state_;
  s.childRunning = false;
  if (std::exchange(s.suspendDeferred, false)) s.Suspend();
  s.fullRepaint = true;
  s.cursorVisibility = -1;
  s.cursorStyle = -1;
}

}  // namespace blurby::platform
