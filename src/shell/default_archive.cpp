/*
 * Holds the chosen archive extension in one static string, which the menu changes and the title
 * bar text is built from.
 */
#include "shell/default_archive.h"

#include <string>
#include <vector>

#include "services/keyboard.h"
#include "services/pick_list.h"
#include "services/text_screen.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {
std::string& Ext() {
  static std::string ext = ".ZIP";
  return ext;
}
}  // namespace

const std::string& DefaultExt() { return Ext(); }
void SetDefaultExt(const std::string& ext) { Ext() = ext; }
void ResetDefaultArchive() { Ext() = ".ZIP"; }

// Takes the last three characters, so ".ZIP" shows as "ZIP". The extension must have at least
// three, or the start position would wrap and substr throw.
std::string ArchiveIndicator() { return "Selected Archive : " + Ext().substr(Ext().size() - 3); }

void SetDefaultArchive() {
  const std::vector<std::string> choices = {" .ARJ ", " .ZIP "};
  PopupWindow(1, kPopupOpen, 6, 44, 9, 51, 31);
  StatusLine("Select Default Archive .....");
  const PickResult picked = PickList(choices, 2, 2, 0, 31, 79, 7, 45);
  if (picked.key == keys::Enter) {
    const std::string& item = choices[static_cast<std::size_t>(picked.selection - 1)];
    // Cuts the padding spaces off: " .ARJ " becomes ".ARJ". Leaving the list by a key other than
    // Enter keeps the old type.
    SetDefaultExt(item.substr(1, 4));
    PutText(ArchiveIndicator(), 2, 57, 79);
  }
  PopupWindow(1, kPopupClose, 6, 44, 9, 51, 31);
  StatusLine("");
}

}  // namespace blurby
