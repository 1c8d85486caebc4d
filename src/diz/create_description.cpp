#include "diz/create_description.h"

#include <string>

#include "diz/archive_change.h"
#include "diz/description_editor.h"
#include "diz/pick_archive.h"
#include "diz/write_description.h"
#include "services/keyboard.h"
#include "shell/status_line.h"

namespace blurby {

namespace {

// Waits for Y, N or Esc (either case); every other key is taken and ignored.
KeyCode AskContinue() {
  for (;;) {
    KeyCode key = ReadKey();
    if (key == 'y') key = 'Y';
    if (key == 'n') key = 'N';
    if (key == 'Y' || key == 'N' || key == keys::Esc) return key;
  }
}

}  // namespace

void CreateDescription() {
  DescriptionLines lines{};
  // A save that fails has said why; the editor comes back with every typed
  // line (Esc then leaves as usual).
  EditorMode mode = EditorMode::New;
  do {
    if (!EditDescription(mode, lines)) return;
    mode = EditorMode::Existing;
  } while (!SaveDescription(lines));
  const PickedArchive picked = PickArchive();
  if (picked.cancelled) return;  // FILE_ID.DIZ stays for a later insert
  StatusLine(WithName("File selected : ", picked.name, " - Continue (Y/N)"));
  const KeyCode answer = AskContinue();
  StatusLine("");
  // On Y the insert shows its own result; when it fails FILE_ID.DIZ stays.
  if (answer == 'Y') InsertIntoArchive(picked.name, WorkflowWay({ArchiverOperation::Insert}));
}

}  // namespace blurby
