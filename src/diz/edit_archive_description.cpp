#include "diz/edit_archive_description.h"

#include <string>

#include "diz/archiver_commands.h"
#include "diz/description_editor.h"
#include "diz/pick_described_archive.h"
#include "diz/read_description.h"
#include "diz/write_description.h"
#include "shell/message_box.h"

namespace blurby {

void EditArchiveDescription() {
  const auto picked = PickDescribedArchive({"FILE_ID.DIZ Doesn't exist in this archive ...", true});
  if (!picked) return;
  const std::string& archive = *picked;
  // A failed extraction has shown its box; editing blank lines now would put
  // a new description over the archive's own.
  if (!ExtractFromArchive(archive, std::string(kDescriptionFile))) return;
  DescriptionLines lines = ReadDescription(kDescriptionFile);
  // Esc leaves the extracted copy in the current directory, the archive as it was.
  if (!EditDescription(EditorMode::Existing, lines)) return;
  if (!SaveDescription(lines)) return;
  // A failed insert has shown its box and kept FILE_ID.DIZ.
  if (!InsertIntoArchive(archive)) return;
  AcknowledgeMessage(WithName(std::string(kDescriptionFile) + " Updated in ", archive, " - Any Key For Menu."));
}

}  // namespace blurby
