#include "diz/edit_archive_description.h"

#include <cstdio>
#include <functional>
#include <string>

#include "diz/archive_change.h"
#include "diz/archiver_commands.h"
#include "diz/description_editor.h"
#include "diz/failure_text.h"
#include "diz/member_extraction.h"
#include "diz/pick_described_archive.h"
#include "diz/read_description.h"
#include "diz/set_aside.h"
#include "diz/write_description.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/file_write.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/tree_removal.h"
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

// The typed lines in a new file of the current directory that replaces
// nothing: FILE_ID.DIZ when there is none, else the first free FILE_ID.001,
// .002, ... The name it took, or "" when none could be written.
std::string KeepTypedLines(const DescriptionLines& lines) {
  const std::string text = DescriptionFileText(lines);
  for (int number = 0; number < 1000; ++number) {
    char name[16];
    if (number == 0) {
      std::snprintf(name, sizeof name, "%s", std::string(kDescriptionFile).c_str());
    } else {
      std::snprintf(name, sizeof name, "FILE_ID.%03d", number);
    }
    if (!NothingHere(name)) continue;
    const int written = platform::WriteFileAt(name, text);
    if (written == 0) return name;
    // Another file took the name meanwhile: the next one.
    if (written != platform::dos::kAccessDenied) return {};
  }
  return {};
}

// The archive is not the one the editor's text came from: it is left as it
// is and the text is kept beside it.
void KeepTextBox(const std::string& archive, const DescriptionLines& lines) {
  const std::string kept = KeepTypedLines(lines);
  Beep();
  if (kept.empty()) {
    AcknowledgeFailure(WithName("", archive, " changed while you were editing - your text could not be kept"));
    return;
  }
  AcknowledgeFailure(WithName("", archive, " changed while you were editing - your text is kept in " + kept));
}

// Where Edit's text goes before the insert: written where the insert takes
// it, and the insert itself. The one loop below is Edit's for either way.
struct EditSteps {
  std::function<bool(const DescriptionLines&)> save;  // false: it said why; the editor comes back
  std::function<ChangeOutcome()> insert;
};

enum class EditEnd { Left, Updated, Kept };

// The editor until the archive holds the text (F10) or the user leaves
// (Esc). F10 first checks that the archive is still the one the text came
// from; when it is not, nothing is written to it (EditEnd::Kept).
EditEnd EditUntilInserted(const std::string& archive, const platform::FileLook& read,
                          DescriptionLines& lines, const EditSteps& steps) {
  for (;;) {
    if (!EditDescription(EditorMode::Existing, lines)) return EditEnd::Left;
    if (!LookAtArchive(archive).unchangedFrom(read)) return EditEnd::Kept;
    if (!steps.save(lines)) continue;
    // A failed insert has said why; the editor comes back with the edited
    // lines: F10 tries again, Esc leaves.
    const ChangeOutcome change = steps.insert();
    if (change.archiveMoved) return EditEnd::Kept;
    if (change.outcome.succeeded()) return EditEnd::Updated;
  }
}

// With the local tools: extracted, written and inserted in a private
// directory. The user's own FILE_ID.DIZ (a draft) is never moved, and a kill
// at any moment leaves it as it was.
void EditInPrivateDirectory(const std::string& archive, ArchiverWay way) {
  int error = 0;
  auto work = platform::PrivateDir::Make(&error);
  if (!work) {
    AcknowledgeFailure("Cannot edit: no private directory under TMPDIR (error " + std::to_string(error) + ")");
    return;
  }
  const platform::FileLook read = LookAtArchive(archive);
  // A failed extraction has shown its box; editing blank lines now would put
  // a new description over the archive's own.
  const std::string copy = ExtractIntoDirectory(archive, std::string(kDescriptionFile), work->Path());
  if (copy.empty()) return;
  const DescriptionRead description = ReadDescriptionChecked(copy);
  WarnIfShortened(description);
  DescriptionLines lines = description.lines;
  const std::string folder = work->PathOf(kInsertFolder);
  const EditSteps steps{
      [&](const DescriptionLines& edited) {
        platform::RemoveTreeNow(folder.c_str());
        platform::MakeDirectoryAt(folder);
        const std::string text = DescriptionFileText(edited);
        const int written = platform::WriteFileAt(folder + "/" + std::string(kDescriptionFile), text);
        if (written == 0) return true;
        Beep();
        AcknowledgeFailure(WriteFailedText(written, text.size()));
        return false;
      },
      [&] { return InsertFromDirectory(archive, folder, way, read); }};
  switch (EditUntilInserted(archive, read, lines, steps)) {
    case EditEnd::Left: {
      // Esc leaves the extracted copy in the current directory, the archive
      // as it was; a file of that name already there stays untouched.
      const std::size_t slash = copy.find_last_of('/');
      const std::string name = copy.substr(slash + 1);
      if (NothingHere(name)) platform::MoveIntoFreePlace(copy, name);
      return;
    }
    case EditEnd::Kept: KeepTextBox(archive, lines); return;
    case EditEnd::Updated: UpdatedBox(archive); return;
  }
}

// As DOS command lines, which work in this directory: the user's
// FILE_ID.DIZ is set aside (recorded, so that even a kill loses nothing) and
// put back on every path; so is any other spelling of it (file_id.diz beside
// FILE_ID.DIZ), which the extraction would otherwise replace. Only what the
// program made under the name goes.
void EditInThisDirectory(const std::string& archive, ArchiverWay way) {
  bool failed = false;
  std::vector<SetAsideFile> drafts = SetAsideEverySpelling(kDescriptionFile, failed);
  if (failed) {
    AcknowledgeFailure("Cannot set FILE_ID.DIZ aside in this directory");
    return;
  }
  const bool draftHere = !drafts.empty();
  const auto recordOwnCopy = [&drafts] {
    for (SetAsideFile& draft : drafts) RecordOwnCopy(draft);
  };
  const platform::FileLook read = LookAtArchive(archive);
  if (!ExtractFromArchive(archive, std::string(kDescriptionFile), way)) {
    PutBackAll(drafts);
    return;
  }
  recordOwnCopy();
  const DescriptionRead description = ReadDescriptionChecked(kDescriptionFile);
  WarnIfShortened(description);
  DescriptionLines lines = description.lines;
  const EditSteps steps{[&](const DescriptionLines& edited) {
                          if (!SaveDescription(edited)) return false;
                          recordOwnCopy();
                          return true;
                        },
                        [&] {
                          ChangeOutcome change;
                          if (!LookAtArchive(archive).unchangedFrom(read)) {
                            change.archiveMoved = true;
                            return change;
                          }
                          change.outcome.status = InsertIntoArchive(archive, way) ? CommandStatus::Succeeded
                                                                                  : CommandStatus::Failed;
                          return change;
                        }};
  const EditEnd end = EditUntilInserted(archive, read, lines, steps);
  // Esc: the extracted copy stays only where it took no one's place.
  if (draftHere || end != EditEnd::Kept) PutBackAll(drafts);
  if (end == EditEnd::Kept) {
    // No draft of the user's was here: the program's own copy goes, and the
    // text takes its name.
    if (!draftHere) platform::RemoveOwnFile(std::string(kDescriptionFile));
    KeepTextBox(archive, lines);
  }
  if (end == EditEnd::Updated) UpdatedBox(archive);
}

}  // namespace

void EditArchiveDescription() {
  const auto picked = PickDescribedArchive({"FILE_ID.DIZ Doesn't exist in this archive ...", true, true, true});
  if (!picked) return;
  const std::string& archive = *picked;
  // Both ends must be able to work in a private directory.
  const ArchiverWay way = WorkflowWay({ArchiverOperation::Extract, ArchiverOperation::Insert});
  if (auto why = WhyNotChangeable(archive)) {
    const ArchiverCommand insert = InsertCommand(ArchiverFor(DefaultExt()), archive);
    ShowFailure(insert, FoundWrong(insert, *why));
    return;
  }
  if (way == ArchiverWay::LocalTools) {
    EditInPrivateDirectory(archive, way);
  } else {
    EditInThisDirectory(archive, way);
  }
}

}  // namespace blurby
