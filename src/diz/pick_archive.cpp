/*
 * Counts the files with the default extension, reads and sorts their names, and turns the row
 * chosen in the popup back into a file name. The result starts out cancelled, so both early
 * returns need to set nothing.
 */
#include "diz/pick_archive.h"

#include <vector>

#include "services/ascii_text.h"
#include "services/file_names.h"
#include "services/sort_strings.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"
#include "shell/popup_picker.h"

namespace blurby {

namespace {

// At the right of the screen, wide enough for a 12-character name.
constexpr PopupPickerPlace kPlace{60, 73, "Select file ....."};

}  // namespace

PickedArchive PickArchive() {
  PickedArchive picked;
  const std::string& ext = DefaultExt();
  const std::string pattern = "*" + ext;

  const int count = CountFiles(pattern);
  if (count == 0) {
    // Shows the last three characters, so ".ZIP" reads as ZIP; a shorter extension is shown whole.
    ShowTimedMessage("No " + ext.substr(ext.size() >= 3 ? ext.size() - 3 : 0) + " files in this directory");
    return picked;
  }

  std::vector<FileNameItem> names = MakeNameList(pattern, count);
  ReadFileNames(names);
  SortStrings(names, 1, count, false);
  std::vector<std::string> fields;
  fields.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) fields.push_back(names[static_cast<std::size_t>(i)].field);

  // Entries in `names` count from 1, so the picker's answer indexes them directly, and 0 means no
  // choice.
  const int chosen = PickInPopup(fields, kPlace);
  if (chosen == 0) return picked;
  const FileNameItem& item = names[static_cast<std::size_t>(chosen)];
  picked.name = item.realName.empty() ? std::string(TrimBlanks(item.field)) : item.realName;
  picked.cancelled = false;
  return picked;
}

}  // namespace blurby
