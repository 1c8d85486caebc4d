/*
 * Picks an archive and unpacks its FILE_ID.DIZ, confirming only when the extraction reports
 * success.
 */
#include "diz/extract_description.h"

#include "diz/archive_change.h"
#include "diz/member_extraction.h"
#include "diz/pick_described_archive.h"
#include "shell/message_box.h"

namespace blurby {

void ExtractDescription() {
  const auto archive = PickDescribedArchive({"FILE_ID.DIZ Doesn't exist in this archive.", false, true});
  if (!archive) return;
  // The way is chosen for Extract alone, because nothing is written back to the archive.
  if (!ExtractFromArchive(*archive, std::string(kDescriptionFile), WorkflowWay({ArchiverOperation::Extract}))) return;  // its error box has been shown
  AcknowledgeMessage(WithName("FILE_ID.DIZ Extracted from ", *archive, " - Any Key For Menu."));
}

}  // namespace blurby
