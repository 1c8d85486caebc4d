/*
 * Takes a terminal, runs the menu on it and gives it back. RunInteractive refuses input or output
 * that is not a terminal, opens the console and makes it the active one. RunProgram then draws the
 * frame, deals with what killed runs left and repeats the menu until Exit or Esc. The active
 * console is shared state, so it is set before RunProgram and cleared after it.
 */
#include "app/app.h"

#include <unistd.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/run_record.h"
#include "platform/run_recovery.h"
#include "platform/signal_cleanup.h"
#include "platform/terminal_console.h"

#include "app/main_menu.h"
#include "diz/create_description.h"
#include "diz/delete_description.h"
#include "diz/edit_archive_description.h"
#include "diz/extract_description.h"
#include "diz/insert_description.h"
#include "services/text_screen.h"
#include "shell/default_archive.h"
#include "shell/main_frame.h"
#include "shell/message_box.h"
#include "shell/status_line.h"
#include "viewer/view_file_in_archive.h"

namespace blurby {

namespace {

// What runs that were killed left is undone from their records: their
// archivers ended, archives and set-aside files put back, private directories
// removed. A file that cannot go back (its name now holds another file) is
// kept and named, never deleted.
void PutBackLeftovers() {
  for (const platform::Leftover& leftover : platform::RecoverEndedRuns().leftovers) {
    AcknowledgeMessage(WithName("Kept as ", leftover.asideName, " - Any Key To Continue"));
  }
}

void RunMenuItem(int choice) {
  switch (choice) {
    case 1: ViewFileInArchive(); break;
    case 2: CreateDescription(); break;
    case 3: EditArchiveDescription(); break;
    case 4: InsertDescription(); break;
    case 5: ExtractDescription(); break;
    case 6: DeleteDescription(); break;
    case 7: SetDefaultArchive(); break;
    default: break;
  }
}
}  // namespace

void RunProgram() {
  SetDefaultExt(".ZIP");
  // Taken before the first drawing, so that Restore brings back what the screen showed at the
  // start.
  const SavedArea startupScreen(1, 1, 19, 80);
  HideCursor();
  DrawMainFrame();
  // Comes before the first menu, so that archives are put back before an item works on them.
  PutBackLeftovers();
  for (;;) {
    StatusLine(kMainMenuPrompt);
    const int choice = MainMenu();
    if (choice == kMenuExit || choice == kMenuEsc) break;
    RunMenuItem(choice);
  }
  ShowCursor();
  startupScreen.Restore();
}

int RunInteractive() {
  platform::IgnoreFileSizeSignal();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("blurby: this is a full-screen program; run it in a terminal "
               "(standard input and output must be a terminal)\n",
               stderr);
    return 1;
  }
  auto opened = platform::TerminalConsole::Open();
  if (!opened.console) {
    std::fprintf(stderr, "blurby: %s\n", opened.error.c_str());
    return 1;
  }
  // Only a raw pointer is handed over: opened keeps the ownership, so the pointer is cleared
  // before opened goes out of scope.
  platform::SetActiveConsole(opened.console.get());
  RunProgram();
  opened.console->Close();
  platform::SetActiveConsole(nullptr);
  platform::EndRunRecord();
  return 0;
}

}  // namespace blurby
