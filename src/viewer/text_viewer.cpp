#include "viewer/text_viewer.h"

#include <algorithm>
#include <string>

#include "platform/dos_files.h"
#include "platform/text_encoding.h"
#include "services/file_error.h"
#include "services/growing_file.h"
#include "services/keyboard.h"
#include "services/name_field.h"
#include "services/text_file.h"
#include "services/text_screen.h"
#include "services/ascii_text.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_search.h"
#include "viewer/viewer_state.h"
#include "viewer/viewer_steps.h"

namespace blurby {

namespace {

// The screen under the window, put back on every way out.
SavedArea SavedWindowArea(const ViewerGeometry& w) {
  return SavedArea(w.row0, w.col0, w.row0 + w.height + 1, w.col0 + w.width + 1);
}

// Text memory ran low: the screen back, the file closed, and 14 kept.
void CloseAfterFailure(const SavedArea& saved, const ViewerState& state) {
  saved.Restore();
  FileClose(state.handle);
  SetLastFileError(file_error::kOutOfTextMemory);
}

// The next key. While the index is incomplete one more line is indexed before
// each poll and an empty poll gives 0; once it is complete the wait blocks.
// nullopt when the indexer ran out of text memory.
std::optional<KeyCode> NextKey(ViewerState& state) {
  if (state.indexComplete) {
    StopGrowingFile(state.handle);  // nothing more of it can be shown
    return ReadKey();
  }
  if (!IndexNextLine(state)) return std::nullopt;
  return KeyCodeOf(PollKey());
}

// Carries out one key of the table; false when text memory ran low.
bool CarryOut(ViewerState& state, KeyCode key) {
  switch (key) {
    case keys::Down: return ScrollDown(state);
    case keys::PgDn: return PageDown(state);
    case keys::Up: return ScrollUp(state);
    case keys::PgUp: return PageUp(state);
    case keys::Home: return GoHome(state);
    case keys::End: return GoEnd(state);
    case keys::Left: ScrollLeft(state); return true;
    case keys::Right: ScrollRight(state); return true;
    case keys::CtrlLeft: ScrollToFirstColumn(state); return true;
    case keys::F3: return SearchInViewer(state);
    default: return true;  // Esc, and extended keys that mean nothing here
  }
}

// The file's encoding, from its first kEncodingSampleBytes as they are: a
// line end or a ^Z is an ASCII byte like any other, so the sample is one read
// and no line past it is looked at. Whether the file goes on matters only
// when a sequence is cut off by the sample's end, and only then is the byte
// after the sample waited for: the decision never waits for more of a member
// still on its way than its first 64 KiB, which the first page waits for
// anyway. The read position is put back at the start.
platform::TextEncoding SampledEncoding(int handle) {
  using platform::TextEncoding;
  std::string sample(platform::kEncodingSampleBytes, '\0');
  platform::SeekFileHandle(handle, 0);
  AwaitFileBytes(handle, sample.size());  // a file still being written
  const platform::ReadResult read = platform::ReadFileHandle(handle, sample.data(), sample.size());
  sample.resize(read.error == 0 ? read.bytes : 0);
  // Fewer bytes than the sample's size: that is the whole file.
  const bool whole = sample.size() < platform::kEncodingSampleBytes;
  TextEncoding encoding = platform::DecideTextEncoding(sample, !whole);
  if (!whole && encoding == TextEncoding::kUtf8 &&
      platform::DecideTextEncoding(sample, false) != TextEncoding::kUtf8) {
    // A sequence the sample's end cuts off: valid only if the file goes on.
    AwaitFileBytes(handle, sample.size() + 1);
    char next = 0;
    const platform::ReadResult more = platform::ReadFileHandle(handle, &next, 1);
    if (more.error != 0 || more.bytes == 0) encoding = TextEncoding::kCp437;
  }
  FileSeek(handle, 0);
  SetLastFileError(0);
  return encoding;
}

// Opens the file for the viewer: by name, or the handle the caller opened.
int OpenForViewer(const std::string& name, std::optional<int> opened) {
  if (!opened) return FileOpen(name);
  SetLastFileError(0);
  return *opened;
}

void View(std::string_view fileName, std::optional<int> opened, int width, int height, int attr) {
  ViewerGeometry window;
  window.row0 = CursorRow();
  window.col0 = CursorCol();
  window.width = width;
  window.height = height;
  window.attr = attr;
  window.barAttr = InvertedAttr(attr);
  HideCursor();

  const SavedArea saved = SavedWindowArea(window);
  FillRect(saved.top, saved.left, saved.bottom, saved.right, attr);
  const std::string name = AsciiCapitals(TrimSpaces(fileName));
  DrawViewerFrame(window, NameOnScreen(name));

  ViewerState state = MakeViewerState(window);
  state.handle = OpenForViewer(name, opened);
  if (state.handle == kFailedOpen) {
    saved.Restore();
    return;
  }
  state.encoding = SampledEncoding(state.handle);
  if (!FillWindow(state)) return CloseAfterFailure(saved, state);
  RedrawWindow(state);

  for (;;) {
    const std::optional<KeyCode> key = NextKey(state);
    if (!key) return CloseAfterFailure(saved, state);
    // Nothing waiting, or an ordinary key: ignored without a sound.
    if (*key == 0 || (*key > 0 && *key != keys::Esc)) continue;
    if (!CarryOut(state, *key)) return CloseAfterFailure(saved, state);
    UpdateViewerScrollBars(state);
    if (*key == keys::Esc) break;
    RedrawWindow(state);
  }
  saved.Restore();
  FileClose(state.handle);
}

}  // namespace

void ViewFile(std::string_view fileName, int width, int height, int attr) {
  View(fileName, std::nullopt, width, height, attr);
}

void ViewOpenFile(std::string_view title, int handle, int width, int height, int attr) {
  View(title, handle, width, height, attr);
}

}  // namespace blurby
