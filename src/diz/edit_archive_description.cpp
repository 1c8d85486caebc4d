#include "diz/edit_archive_description.h"

#include <string>

#include "diz/archiver_commands.h"
#include "diz/description_editor.h"
#include "diz/pick_described_archive.h"
#include "diz/read_description.h"
#include "diz/run_command.h"
#include "diz/set_aside.h"
#include "diz/write_description.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/file_write.h"
#include "platform/private_dir.h"
#include "services/keyboard.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

constexpr std::string_view kInsertFolder = "insert";

void UpdatedBox(const std::string& archive) {
  AcknowledgeMessage(WithName(std::string(kDescriptionFile) + " Updated in ", archive, " - Any Key For Menu."));
}

// Tells the user, before the editor opens, that the archive's text is
// longer than the lines keep.
void WarnIfShortened(const DescriptionRead& read) {
  if (read.shortened) AcknowledgeMessage(kShortenedDescriptionText);
}

bool NothingHere(std::string_view name) {
  const platform::ResolvedName resolved = platform::ResolveFileName(name);
  return resolved.missingError != 0;
}

// With the local tools: extracted, written and inserted in a private
// directory. The user's own FILE_ID.DIZ (a draft) is never moved, and a kill
// at any moment leaves it as it was.
void EditInPrivateDirectory(const std::string& archive) {
  int error = 0;
  auto work = platform::PrivateDir::Make(&error);
  if (!work) {
    ShowTimedMessage("Cannot edit: no private directory under TMPDIR (error " + std::to_string(error) + ")");
    return;
  }
  // A failed extraction has shown its box; editing blank lines now would put
  // a new description over the archive's own.
  const std::string copy = ExtractIntoDirectory(archive, std::string(kDescriptionFile), work->Path());
  if (copy.empty()) return;
  const DescriptionRead read = ReadDescriptionChecked(copy);
  WarnIfShortened(read);
  DescriptionLines lines = read.lines;
  const std::string folder = work->PathOf(kInsertFolder);
  const std::string edited = folder + "/" + std::string(kDescriptionFile);
  for (;;) {
    if (!EditDescription(EditorMode::Existing, lines)) {
      // Esc leaves the extracted copy in the current directory, the archive
      // as it was; a file of that name already there stays untouched.
      const std::size_t slash = copy.find_last_of('/');
      const std::string name = copy.substr(slash + 1);
      if (NothingHere(name)) platform::MoveIntoFreePlace(copy, name);
      return;
    }
    platform::RemoveTreeNow(folder.c_str());
    platform::MakeDirectoryAt(folder);
    const int written = platform::WriteFileAt(edited, DescriptionFileText(lines));
    if (written != 0) {
      Beep();
      ShowTimedMessage(WriteFailedText(written));
      continue;
    }
    // A failed insert has said why; the editor comes back with the edited
    // lines: F10 tries again, Esc leaves.
    if (InsertFromDirectory(archive, folder)) break;
  }
  UpdatedBox(archive);
}

// Under COMSPEC or a DOS archiver the command lines work in this directory:
// the user's FILE_ID.DIZ is set aside (recorded, so that even a kill loses
// nothing) and put back on every path.
void EditInThisDirectory(const std::string& archive) {
  SetAsideFile draft = SetAside(kDescriptionFile);
  if (draft.failed) {
    ShowTimedMessage("Cannot set FILE_ID.DIZ aside in this directory");
    return;
  }
  if (!ExtractFromArchive(archive, std::string(kDescriptionFile))) {
    PutBack(draft);
    return;
  }
  RecordOwnCopy(draft);
  const DescriptionRead read = ReadDescriptionChecked(kDescriptionFile);
  WarnIfShortened(read);
  DescriptionLines lines = read.lines;
  for (;;) {
    if (!EditDescription(EditorMode::Existing, lines)) {
      // Esc: the extracted copy stays only where it took no one's place.
      PutBack(draft);
      return;
    }
    if (!SaveDescription(lines)) continue;
    RecordOwnCopy(draft);
    if (InsertIntoArchive(archive)) break;
  }
  PutBack(draft);
  UpdatedBox(archive);
}

}  // namespace

void EditArchiveDescription() {
  const auto picked = PickDescribedArchive({"FILE_ID.DIZ Doesn't exist in this archive ...", true});
  if (!picked) return;
  const std::string& archive = *picked;
  const ArchiverCommand extract =
      ExtractCommand(ArchiverFor(DefaultExt()), archive, std::string(kDescriptionFile));
  // Both ends must be able to work in a private directory.
  if (RunsLocalTools(extract) && RunsLocalTools(InsertCommand(extract.archiver, archive))) {
    EditInPrivateDirectory(archive);
  } else {
    EditInThisDirectory(archive);
  }
}

}  // namespace blurby
