#include "viewer/view_file_in_archive.h"

#include <string>

#include "diz/archiver_commands.h"
#include "diz/pick_archive.h"
#include "diz/set_aside.h"
#include "services/delete_file.h"
#include "services/file_error.h"
#include "services/text_screen.h"
#include "shell/message_box.h"
#include "viewer/archive_contents.h"
#include "viewer/text_viewer.h"

namespace blurby {

namespace {

struct ViewerShape {
  int row, col, width, height;
};

constexpr ViewerShape kDescriptionShape{5, 30, 45, 9};
constexpr ViewerShape kTextShape{8, 5, 70, 14};

ViewerShape ShapeFor(const std::string& fileName) {
  return fileName == kDescriptionFile ? kDescriptionShape : kTextShape;
}

void ShowViewerFailure() { MessageBox(1, kViewerFailureText, 3, kMessageAttr); }

// The user's own file of the member's name comes back, replacing the copy.
void PutBackUsersFile(const SetAsideFile& aside) {
  if (!PutBack(aside))
    ShowTimedMessage(
        BoxText().Name(aside.realName).Words(" could not be put back - it is kept as ").Name(aside.asideName));
}

}  // namespace

void ViewFileInArchive() {
  const PickedArchive archive = PickArchive();
  if (archive.cancelled) return;
  const ContentsResult contents = ArchiveContents(archive.name, ContentsMode::ChooseMember);
  if (contents.failed) return;

  // The extraction writes the member here under its name without a directory
  // part; that is the file to view and to remove afterwards.
  const std::string fileName = ExtractedFileName(contents.chosenName);
  const SetAsideFile usersFile = SetAside(fileName);
  if (usersFile.failed) {
    ShowTimedMessage(WithName("Cannot replace ", fileName, " in this directory"));
    return;
  }

  if (ExtractFromArchive(archive.name, contents.chosenName)) {
    const ViewerShape shape = ShapeFor(fileName);
    MoveCursor(shape.row, shape.col);
    ViewFile(fileName, shape.width, shape.height, kViewerAttr);
    if (FileFailed()) ShowViewerFailure();
  } else {
    ShowViewerFailure();
  }

  if (usersFile.holdsFile()) {
    PutBackUsersFile(usersFile);  // also removes the extracted copy
  } else {
    DeleteFile(fileName);  // a failure here is not reported: the copy stays
  }
}

}  // namespace blurby
