/*
 * Picks an archive, has its FILE_ID.DIZ deleted and shows the success box; without a pick or after
 * a failed delete it returns with no such box.
 */
#include "diz/delete_description.h"

#include <string>

#include "diz/archive_change.h"
#include "diz/pick_described_archive.h"
#include "shell/message_box.h"

namespace blurby {

BoxText ArchiveGoneText(const std::string& archive) {
  return WithName("FILE_ID.DIZ deleted - ", archive, " was emptied and is gone - Any Key For Menu.");
}

void DeleteDescription() {
  const auto archive = PickDescribedArchive({"FILE_ID.DIZ Doesn't exist in this archive.", false, false, true});
  if (!archive) return;
  const DeleteOutcome outcome = DeleteFromArchive(*archive, WorkflowWay({ArchiverOperation::Delete}));
  if (!outcome.deleted) return;  // its error box has been shown
  // Tested before the usual box, which would otherwise name an archive that no longer exists.
  if (outcome.archiveGone) {
    AcknowledgeMessage(ArchiveGoneText(*archive));
    return;
  }
  AcknowledgeMessage(WithName("FILE_ID.DIZ deleted from ", *archive, " - Any Key For Menu."));
}

}  // namespace blurby
