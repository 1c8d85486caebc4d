#pragma once
// Menu item 1: pick an archive and a member, view the member's text.
namespace blurby {

inline constexpr const char* kViewerFailureText = "Undetermined DOS Error - Halting Action";

// Extracts the chosen member into the current directory, shows it in the
// viewer and deletes it again. A file of the member's name that was here
// before is set aside first and is back, unchanged, when this returns.
void ViewFileInArchive();

}  // namespace blurby
