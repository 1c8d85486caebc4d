#pragma once
// What one text viewer call knows: its window, the rows' texts, the table of
// line starts, the scroll position and the search's place. All of it lives
// for one call of ViewFile.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "services/text_memory.h"
#include "viewer/viewer_frame.h"

namespace blurby {

// Line starts are kept for lines 1..16,383; the start of the line below the
// window must always be recordable, so 16,382 is the last line shown.
inline constexpr int kLineIndexEntries = 16383;
inline constexpr int kLastShownLine = kLineIndexEntries - 1;
// Lines are read in pieces of this many bytes and joined.
inline constexpr std::size_t kReadPieceBytes = 82;
// No piece is read while less text memory than this is free.
inline constexpr std::int32_t kTextMemoryFloor = 2048;

// A text and the text memory it holds.
struct HeldText {
  std::string text;
  TextMemoryLease memory;
  // The bytes of the file the line took, its line end included.
  std::uint32_t fileBytes = 0;
};

// Where the search of this viewer call stands.
struct SearchProgress {
  int line = 1;           // the line being searched
  int column = 0;         // where the last match in it begins; 0 none yet
  HeldText lineText;      // that line, in capitals, tabs expanded
  int startLine = 1;      // where the current F3 began
  bool wrapped = false;   // went past the last line and on from line 1
  bool hit = false;       // found a match at least once
  int lastHitNextLine = 0;
};

struct ViewerState {
  ViewerGeometry window;
  int handle = -1;
  // Decided once when the file opens; columns count its characters.
  platform::TextEncoding encoding = platform::TextEncoding::kCp437;
  std::string readBuffer = std::string(kReadPieceBytes, ' ');

  // Row r of the window shows windowLines[r - 1] (tabs expanded).
  std::vector<std::string> windowLines;
  std::vector<TextMemoryLease> rowMemory;

  // lineStart[n]: the 1-based byte position where line n starts, 0 unknown.
  // Positions are unsigned so that a seek to "position 0 - 1" lies past the end.
  std::vector<std::uint32_t> lineStart;

  int nextLine = 1;     // the line just below the window's last row
  int indexedLines = 1; // the next line the indexer reads
  bool indexComplete = false;
  int leftColumn = 1;   // the character shown in text column 1
  int longestLine = 0;  // the longest line read so far in characters, tabs expanded

  ScrollThumbs thumbs;
  // After a search hit the next redraw writes characters only, keeping the
  // highlight until the next key.
  bool keepHighlight = false;

  SearchProgress search;
};

// A fresh state for a window: empty rows, an empty index, nothing read yet.
ViewerState MakeViewerState(const ViewerGeometry& window);

}  // namespace blurby
