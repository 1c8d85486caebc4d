#include "diz/write_description.h"

#include <string_view>

#include "diz/archiver_commands.h"
#include "platform/file_write.h"
#include "services/ascii_text.h"
#include "services/delete_file.h"
#include "services/file_names.h"
#include "services/keyboard.h"
#include "shell/message_box.h"

namespace blurby {

namespace {
bool IsBlank(const std::string& line) {
  return TrimBlanks(line).empty();
}
}  // namespace

std::string DescriptionFileText(const DescriptionLines& lines) {
  std::string text;
  for (int k = 1; k <= kMaxLines; ++k) {
    const std::string& line = LineAt(lines, k);
    if (IsBlank(line)) continue;
    text += line;
    text += "\r\n";
  }
  return text;
}

bool WriteDescription(const DescriptionLines& lines) {
  if (FileFound(kDescriptionFile)) DeleteFile(kDescriptionFile);
  // A file that is still there could not be deleted (read-only): it must not
  // pass for the new description.
  if (FileFound(kDescriptionFile)) return false;
  return platform::WriteWholeFile(kDescriptionFile, DescriptionFileText(lines)) == 0;
}

bool SaveDescription(const DescriptionLines& lines) {
  if (WriteDescription(lines)) return true;
  Beep();
  ShowTimedMessage(kWriteFailedText);
  return false;
}

}  // namespace blurby
