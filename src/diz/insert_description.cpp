/*
 * Makes sure the description file exists here before asking for an archive, and announces the
 * insertion only once InsertIntoArchive has returned true.
 */
#include "diz/insert_description.h"

#include "diz/archive_change.h"
#include "diz/pick_archive.h"
#include "services/file_names.h"
#include "services/keyboard.h"
#include "shell/message_box.h"

namespace blurby {

void InsertDescription() {
  const std::string description(kDescriptionFile);
  if (!FileFound(description)) {
    ShowTimedMessage(description + " doesn't exist in this directory.");
    return;
  }
  const PickedArchive archive = PickArchive();
  // Also taken when no archive was found; PickArchive has then shown its own message.
  if (archive.cancelled) return;
  if (!InsertIntoArchive(archive.name, WorkflowWay({ArchiverOperation::Insert}))) return;  // its error box has been shown
  AcknowledgeMessage(WithName(description + " Inserted into ", archive.name, " - Any Key For Menu."));
}

}  // namespace blurby
