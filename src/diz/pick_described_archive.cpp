/*
 * Narrows the user's choice down to an archive whose description the calling workflow can use; a
 * check that fails ends in nullopt, after a message unless the user cancelled.
 */
#include "diz/pick_described_archive.h"

#include <string>

#include "diz/archiver_commands.h"
#include "diz/pick_archive.h"
#include "services/keyboard.h"
#include "shell/find_description.h"
#include "shell/message_box.h"

namespace blurby {

std::optional<std::string> PickDescribedArchive(const MissingDescriptionNotice& notice) {
  PickedArchive picked = PickArchive();
  if (picked.cancelled) return std::nullopt;
  const ContentsResult contents = FindDescriptionIn(picked.name, notice.changes);
  if (contents.failed) return std::nullopt;  // the reader has said so
  // Not found in a directory that breaks off says nothing of the rest.
  if (contents.damage && (notice.changes || !contents.hasDescription)) {
    Beep();
    AcknowledgeFailure(DamagedText(picked.name, *contents.damage));
    return std::nullopt;
  }
  if (!contents.hasDescription) {
    if (notice.beep) Beep();
    ShowTimedMessage(notice.text);
    return std::nullopt;
  }
  // A size of exactly kMaxDescriptionBytes still passes. This is the size FindDescriptionIn
  // reports; ExtractIntoDirectory sets the same limit for the archiver's run.
  if (notice.unpacks && contents.descriptionSize > kMaxDescriptionBytes) {
    AcknowledgeFailure(WithName("FILE_ID.DIZ in ", picked.name,
                              " is " + std::to_string(contents.descriptionSize) +
                                  " bytes - too large to be a description"));
    return std::nullopt;
  }
  // picked.name is a member, not a whole local variable, so return would copy it without
  // std::move.
  return std::move(picked.name);
}

}  // namespace blurby
