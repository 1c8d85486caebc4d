/*
 * Leads from picking an archive to choosing a member and viewing its text, stopping quietly when
 * either choice gives nothing. The MemberForViewing object supplies the title and the open handle,
 * and has to outlive the viewer.
 */
#include "viewer/view_file_in_archive.h"

#include <string>

#include "diz/archiver_commands.h"
#include "diz/pick_archive.h"
#include "diz/view_extraction.h"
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

// Both frames end at column 76: 30 + 45 + 1 here, 5 + 70 + 1 below.
constexpr ViewerShape kDescriptionShape{5, 30, 45, 9};
constexpr ViewerShape kTextShape{8, 5, 70, 14};

// Only a description at the archive's top level gets the description window;
// `storedName` is the member's whole name, folders included.
ViewerShape ShapeFor(const std::string& storedName) {
  return storedName == kDescriptionFile ? kDescriptionShape : kTextShape;
}

void ShowViewerFailure() { MessageBox(1, kViewerFailureText, 3, kMessageAttr); }

}  // namespace

void ViewFileInArchive() {
  const PickedArchive archive = PickArchive();
  if (archive.cancelled) return;
  const ContentsResult contents = ArchiveContents(archive.name, ContentsMode::ChooseMember);
  if (contents.failed) return;

  MemberForViewing member(archive.name, contents.chosenName);
  if (member.opened()) {
    const ViewerShape shape = ShapeFor(contents.chosenName);
    // The viewer takes its top-left corner from the cursor, so this comes first.
    MoveCursor(shape.row, shape.col);
    ViewOpenFile(member.title(), member.handle(), shape.width, shape.height, kViewerAttr);
    // The viewer returns nothing; its failure is read here, before Finish.
    if (FileFailed()) ShowViewerFailure();
  } else if (!member.cancelled()) {
    // A cancelled extraction gets no message.
    ShowViewerFailure();
  }
  member.Finish();
}

}  // namespace blurby
