#include "diz/pick_archive.h"

#include <algorithm>
#include <vector>

#include "services/ascii_text.h"
#include "services/file_names.h"
#include "services/keyboard.h"
#include "services/pick_list.h"
#include "services/sort_strings.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"
#include "shell/popup_window.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

constexpr int kWindowSlot = 1;
constexpr int kTop = 5;
constexpr int kLeft = 60;
constexpr int kRight = 73;
constexpr int kMaxVisible = 10;
constexpr int kListAttr = 31;
constexpr int kHighlightAttr = 79;


}  // namespace

PickedArchive PickArchive() {
  PickedArchive picked;
  const std::string& ext = DefaultExt();
  const std::string pattern = "*" + ext;

  const int count = CountFiles(pattern);
  if (count == 0) {
    ShowTimedMessage("No " + ext.substr(ext.size() >= 3 ? ext.size() - 3 : 0) + " files in this directory");
    return picked;
  }

  std::vector<FileNameItem> names = MakeNameList(pattern, count);
  ReadFileNames(names);
  SortStrings(names, 1, count, false);
  std::vector<std::string> fields;
  fields.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) fields.push_back(names[static_cast<std::size_t>(i)].field);

  const int visible = std::min(count, kMaxVisible);
  const int bottom = visible + 6;
  PopupWindow(kWindowSlot, kPopupOpen, kTop, kLeft, bottom, kRight, kListAttr);
  StatusLine("Select file .....");

  PickResult choice;
  for (;;) {
    choice = PickList(fields, visible, count, choice.selection, kListAttr, kHighlightAttr, kTop + 1,
                      kLeft + 1);
    if (choice.key == keys::Enter || choice.key == keys::Esc) break;
    Beep();
  }

  StatusLine("");
  PopupWindow(kWindowSlot, kPopupClose, kTop, kLeft, bottom, kRight, kListAttr);

  if (choice.key == keys::Esc) return picked;
  const FileNameItem& item = names[static_cast<std::size_t>(choice.selection)];
  picked.name = item.realName.empty() ? std::string(TrimBlanks(item.field)) : item.realName;
  picked.cancelled = false;
  return picked;
}

}  // namespace blurby
