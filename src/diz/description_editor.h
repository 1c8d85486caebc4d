#pragma once
// The popup editor in which a description is typed: eight fields of 45
// characters under a ruler, with the key help at the right. F10 saves, Esc
// leaves without saving. The editor never touches a file.
#include "diz/description_lines.h"

namespace blurby {

enum class EditorMode {
  New,       // the lines start blank whatever the list holds
  Existing,  // the lines start with the text the caller put in them
};

inline constexpr int kEditorTop = 5;
inline constexpr int kEditorLeft = 2;
inline constexpr int kEditorBottom = 16;
inline constexpr int kEditorRight = 79;
// Line k is edited on row k + 6 from column 7.
inline constexpr int kFirstLineRow = 7;
inline constexpr int kLineCol = 7;

// Lets the user edit `lines`. Returns true when the user saved with F10 (line
// 1 holding at least five characters); false after Esc, when the lines have
// been cleared and must not be used. Leaves its last prompt on the status line.
[[nodiscard]] bool EditDescription(EditorMode mode, DescriptionLines& lines);

// Makes every line 45 characters for editing: blank in New mode; in Existing
// mode shorter lines are filled up with spaces and longer ones kept.
void FitLines(DescriptionLines& lines, EditorMode mode);

// Ruler, line numbers, bracketed fields and key help inside the open window.
void DrawEditor(EditorMode mode, const DescriptionLines& lines);

}  // namespace blurby
