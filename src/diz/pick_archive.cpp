/*
 * Lists the files of the default type, sorted, in a popup of fixed-width fields. A parallel list
 * keeps the whole names. The chosen position indexes that list, so both must stay in the same
 * order.
 */
#include "diz/pick_archive.h"

#include <vector>

#include "services/ascii_text.h"
#include "services/file_names.h"
#include "services/name_field.h"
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
    // The last three characters, so ".ZIP" gives "ZIP"; a shorter extension is taken whole, since
    // size() - 3 would wrap around and substr would throw.
    ShowTimedMessage("No " + ext.substr(ext.size() >= 3 ? ext.size() - 3 : 0) + " files in this directory");
    return picked;
  }

  std::vector<FileNameItem> names = MakeNameList(pattern, count);
  ReadFileNames(names);
  SortStrings(names, 1, count, false);
  // The whole names, in list order; no two of them look alike in the list.
  const auto realName = [](const FileNameItem& item) {
    return item.realName.empty() ? std::string(TrimBlanks(item.field)) : item.realName;
  };
  std::vector<std::string> whole;
  whole.reserve(static_cast<std::size_t>(count));
  // names is used from slot 1, whole from 0: names[1] becomes whole[0].
  for (int i = 1; i <= count; ++i) whole.push_back(realName(names[static_cast<std::size_t>(i)]));
  const std::vector<std::string> forms = DistinctShortNames(whole);
  std::vector<std::string> fields;
  fields.reserve(whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const std::string& field = names[i + 1].field;
    // A form that differs from the plain shortening replaces the field, at the same width.
    fields.push_back(forms[i] == ShortenName(whole[i]) ? field : NameField(forms[i], field.size()));
  }

  PopupPickerPlace place = kPlace;
  place.wholeNames = whole;
  const int chosen = PickInPopup(fields, place);
  if (chosen == 0) return picked;
  // chosen counts from 1, so 3 means whole[2].
  picked.name = whole[static_cast<std::size_t>(chosen - 1)];
  picked.cancelled = false;
  return picked;
}

}  // namespace blurby
