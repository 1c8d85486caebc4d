#pragma once
// Menu item 1: pick an archive and a member, view the member's text.
namespace blurby {

inline constexpr const char* kViewerFailureText = "Undetermined DOS Error - Halting Action";

// Writes the chosen member out for viewing (diz/view_extraction.h: with the
// local tools into a private directory, so that the current directory is
// never touched), shows it in the viewer and removes the copy again.
void ViewFileInArchive();

}  // namespace blurby
