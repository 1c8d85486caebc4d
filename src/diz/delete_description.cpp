#include "diz/delete_description.h"

#include "diz/archiver_commands.h"
#include "diz/pick_archive.h"
#include "services/keyboard.h"
#include "shell/message_box.h"
#include "viewer/archive_contents.h"

namespace blurby {

void DeleteDescription() {
  const std::string description(kDescriptionFile);
  const PickedArchive archive = PickArchive();
  if (archive.cancelled) return;
  const ContentsResult contents = FindDescriptionIn(archive.name);
  if (contents.failed) return;  // the reader has said so
  if (!contents.hasDescription) {
    ShowTimedMessage(description + " Doesn't exist in this archive.");
    return;
  }
  if (!DeleteFromArchive(archive.name)) return;  // its error box has been shown
  OpenMessage(description + " deleted from " + archive.name + " - Any Key For Menu.");
  WaitKey();
  CloseMessage();
}

}  // namespace blurby
