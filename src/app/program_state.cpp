/*
 * Puts the program-wide state of the video, shell, services and other platform modules back in a
 * single pass, with each module clearing its own share.
 */
#include "app/program_state.h"

#include "shell/program_reader.h"
#include "platform/dos_files.h"
#include "platform/run_record.h"
#include "platform/signal_cleanup.h"
#include "platform/video.h"
#include "services/field_editor.h"
#include "services/file_error.h"
#include "services/growing_file.h"
#include "services/text_memory.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"
#include "shell/popup_window.h"
#include "viewer/viewer_search.h"

namespace blurby {

// The calls run unconditionally and no result is checked, so a module missing from this list
// carries its state over.
void ResetProgramState() {
  platform::ResetVideo();
  ResetPopupStack();
  ResetMessageBox();
  ResetDefaultArchive();
  ResetFieldState();
  ResetArchiveReader();
  platform::CloseAllFileHandles();
  ResetLastFileError();
  ResetTextMemory();
  ResetGrowingFiles();
  ResetSearchText();
  platform::ResetSignalCleanup();
  platform::ResetRunRecord();
  // Modules with program-wide state add their reset here.
}

}  // namespace blurby
