// Fuzzes the handle-based line reader and the viewer's joining of pieces.
// The first bytes choose the buffer sizes and how much text memory is free;
// the rest is the file. Every piece and every joined line must be what a
// plain model of the rules reads at the same place, the read position may
// only move forward, the text memory must balance, and every walk must end.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/headless_console.h"
#include "services/file_error.h"
#include "services/text_file.h"
#include "services/text_memory.h"
#include "viewer/viewer_search.h"
#include "viewer/viewer_state.h"
#include "viewer/viewer_steps.h"

namespace {

using blurby::file_error::kLineContinues;
using blurby::file_error::kOutOfTextMemory;
using blurby::file_error::kPastEnd;

void Check(bool ok) {
  if (!ok) std::abort();
}

// A directory of this run's own, removed at exit.
char workDirectory[] = "/tmp/blurby-fuzz-text-XXXXXX";

std::string FilePath() {
  static const bool made = [] {
    if (mkdtemp(workDirectory) == nullptr) return false;
    std::atexit([] {
      unlink((std::string(workDirectory) + "/T.TXT").c_str());
      rmdir(workDirectory);
    });
    return true;
  }();
  return std::string(made ? workDirectory : "/tmp") + "/T.TXT";
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::uint64_t Position(int handle) {
  const blurby::platform::PositionResult where = blurby::platform::FileHandlePosition(handle);
  Check(where.error == 0);
  return where.offset;
}

// What one piece read at `position` with a buffer of `size` bytes must give.
struct ModelPiece {
  std::string text;
  std::uint64_t next = 0;
  int code = 0;
};

ModelPiece ReadPieceModel(std::string_view file, std::uint64_t position, std::size_t size) {
  ModelPiece piece;
  if (position >= file.size()) {
    piece.next = position;
    piece.code = kPastEnd;
    return piece;
  }
  const std::string_view taken = file.substr(position, size);
  const std::size_t end = taken.find_first_of("\r\n");
  if (end != std::string_view::npos) {
    piece.text = std::string(taken.substr(0, end));
    // CR LF is one line end, also when the LF lies beyond the buffer.
    const std::uint64_t after = position + end + 1;
    const bool pair = taken[end] == '\r' && after < file.size() && file[after] == '\n';
    piece.next = after + (pair ? 1 : 0);
  } else {
    piece.text = std::string(taken);
    piece.next = position + taken.size();
    if (taken.size() == size) piece.code = kLineContinues;
  }
  if (!piece.text.empty() && piece.text.back() == '\x1a') piece.text.pop_back();
  return piece;
}

// Piece by piece from the start to the end, with one buffer size.
void ReadAllPieces(std::string_view file, int handle, std::size_t size) {
  blurby::FileSeek(handle, 0);
  std::string buffer(size, ' ');
  std::uint64_t position = 0;
  for (std::size_t calls = 0;; ++calls) {
    Check(calls <= file.size() + 1);  // every call that reads moves forward
    const ModelPiece expected = ReadPieceModel(file, position, size);
    const std::string piece = blurby::FileReadLine(handle, buffer);
    Check(blurby::LastFileError() == expected.code);
    Check(piece == expected.text);
    Check(piece.size() <= size);
    const std::uint64_t now = Position(handle);
    Check(now == expected.next);
    if (expected.code == kPastEnd) break;
    Check(now > position);
    Check(blurby::FileAtEnd(handle) == (now >= file.size()));
    Check(Position(handle) == now);
    position = now;
  }
}

// Whole lines as the viewer joins them, with its text memory limited to
// `freeBytes`: a line is either exactly the model's, holding its own length
// in text memory, or the read stops with 14 and gives everything back.
void ReadAllLines(std::string_view file, int handle, std::size_t size, std::int32_t freeBytes) {
  blurby::ResetTextMemory();
  Check(blurby::ReserveTextMemory(blurby::kTextMemoryBytes - freeBytes));
  blurby::ViewerState state = blurby::MakeViewerState(blurby::ViewerGeometry{});
  state.handle = handle;
  state.readBuffer.assign(size, ' ');
  blurby::FileSeek(handle, 0);

  std::uint64_t position = 0;
  for (std::size_t lines = 0;; ++lines) {
    Check(lines <= file.size() + 1);
    // The model: pieces joined while the buffer fills without a line end.
    std::string expected;
    std::uint64_t next = position;
    for (;;) {
      const ModelPiece piece = ReadPieceModel(file, next, size);
      expected += piece.text;
      next = piece.next;
      if (piece.code != kLineContinues) break;
    }

    std::optional<blurby::HeldText> line = blurby::ReadTextLine(state);
    if (!line) {
      Check(blurby::LastFileError() == kOutOfTextMemory);
      Check(blurby::FreeTextMemory() == freeBytes);
      break;
    }
    Check(line->text == expected);
    Check(line->memory.held() == static_cast<std::int64_t>(line->text.size()));
    Check(blurby::FreeTextMemory() == freeBytes - static_cast<std::int32_t>(line->text.size()));
    // No piece is read once fewer than 2,048 bytes are free.
    Check(static_cast<std::int64_t>(line->text.size()) <=
          static_cast<std::int64_t>(freeBytes) - blurby::kTextMemoryFloor +
              static_cast<std::int64_t>(size));
    const std::uint64_t now = Position(handle);
    Check(now == next);
    if (position >= file.size()) {
      Check(line->text.empty() && blurby::LastFileError() == kPastEnd);
      break;
    }
    Check(now > position);
    position = now;
  }
  Check(blurby::FreeTextMemory() == freeBytes);
  blurby::ResetTextMemory();
}

// The text memory the window's rows and the search's line hold.
std::int64_t TextHeld(const blurby::ViewerState& state) {
  std::int64_t held = state.search.lineText.memory.held();
  for (const blurby::TextMemoryLease& row : state.rowMemory) held += row.held();
  return held;
}

// The search prompt answered with up to four bytes of the file (made
// printable), so that texts that occur are searched for as well as others.
void ScriptSearch(blurby::platform::HeadlessConsole& console, std::string_view file, unsigned seed) {
  const std::size_t length = 1 + seed % 4;
  const std::size_t from = file.empty() ? 0 : (seed >> 2) % file.size();
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char ch = from + i < file.size() ? static_cast<unsigned char>(file[from + i]) : 'a';
    if (ch < 32 || ch > 126) ch = static_cast<unsigned char>('a' + ch % 26);
    console.Press({ch, 0});
  }
  console.Press({13, 0});
}

// The viewer's steps in an order drawn from `seed`, over the same file: each
// step either succeeds with the rows holding exactly their texts' memory and
// the window inside the index, or stops with 14 and the viewer closes.
void BrowseFile(std::string_view file, int handle, unsigned seed, std::int32_t freeBytes) {
  // The search asks for its text and may show a timed box: a scripted
  // keyboard and a clock that does not wait.
  blurby::platform::HeadlessConsole console;
  blurby::platform::FakeClock clock;
  blurby::platform::SetActiveConsole(&console);
  blurby::platform::SetActiveClock(&clock);
  blurby::ResetSearchText();
  blurby::ResetTextMemory();
  Check(blurby::ReserveTextMemory(blurby::kTextMemoryBytes - freeBytes));
  {
    blurby::ViewerGeometry window;
    window.row0 = 8;
    window.col0 = 5;
    window.width = 70;
    window.height = 3 + static_cast<int>(seed % 12);
    blurby::ViewerState state = blurby::MakeViewerState(window);
    state.handle = handle;
    blurby::FileSeek(handle, 0);
    bool open = blurby::FillWindow(state);
    // As the viewer's key loop: while the index is incomplete one line is
    // indexed before every poll of the keyboard (some polls find no key).
    for (int step = 0; open && step < 24; ++step) {
      seed = seed * 1103515245u + 12345u;
      for (unsigned idle = 0; open && !state.indexComplete && idle <= (seed >> 28); ++idle)
        open = blurby::IndexNextLine(state);
      if (!open) break;
      switch ((seed >> 16) % 9) {
        case 0: open = blurby::ScrollDown(state); break;
        case 1: open = blurby::ScrollUp(state); break;
        case 2: open = blurby::PageDown(state); break;
        case 3: open = blurby::PageUp(state); break;
        case 4: open = blurby::GoHome(state); break;
        case 5: open = blurby::GoEnd(state); break;
        case 6: blurby::ScrollRight(state); break;
        case 7:
          ScriptSearch(console, file, seed >> 8);
          open = blurby::SearchInViewer(state);
          break;
        default: blurby::ScrollLeft(state); break;
      }
      if (!open) break;
      blurby::UpdateViewerScrollBars(state);
      blurby::RedrawWindow(state);
      Check(state.nextLine >= 1 && state.nextLine <= blurby::kLineIndexEntries);
      Check(state.indexedLines >= 1 && state.indexedLines <= blurby::kLineIndexEntries);
      Check(state.leftColumn >= 1 && state.leftColumn <= state.longestLine + 1);
      for (std::size_t r = 0; r < state.windowLines.size(); ++r)
        Check(state.rowMemory[r].held() == static_cast<std::int64_t>(state.windowLines[r].size()));
      Check(blurby::FreeTextMemory() == freeBytes - TextHeld(state));
    }
    if (!open) Check(blurby::LastFileError() == kOutOfTextMemory);
  }
  Check(blurby::FreeTextMemory() == freeBytes);
  blurby::ResetTextMemory();
  blurby::platform::SetActiveConsole(nullptr);
  blurby::platform::SetActiveClock(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Buffer sizes 1..64 and the viewer's own 82; free text memory from just
  // under the floor to a few kilobytes above it.
  const std::size_t pieceSize = 1 + data[0] % 64;
  const std::size_t lineBuffer = (data[1] & 1) != 0 ? blurby::kReadPieceBytes : pieceSize;
  const std::int32_t freeBytes = blurby::kTextMemoryFloor - 64 + static_cast<std::int32_t>(data[2]) * 24;
  const std::string_view file(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string path = FilePath();
  if (!WriteFile(path, file)) return 0;
  const int handle = blurby::FileOpen(path);
  Check(handle != blurby::kFailedOpen && blurby::LastFileError() == 0);

  ReadAllPieces(file, handle, pieceSize);
  ReadAllPieces(file, handle, blurby::kReadPieceBytes);
  ReadAllLines(file, handle, lineBuffer, freeBytes);
  BrowseFile(file, handle, data[1] >> 1, freeBytes + 4096);

  blurby::FileClose(handle);
  Check(blurby::LastFileError() == 0);
  return 0;
}
