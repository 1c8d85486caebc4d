/*
 * Turns the held description lines into CR LF text, replaces the description file with it and
 * words the reason when that fails. The writer returns a DOS error code, 0 meaning written; on
 * failure that code and a fresh look at the file on disk together choose the box text.
 */
#include "diz/write_description.h"

#include <string_view>

#include "diz/archiver_commands.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/file_write.h"
#include "services/ascii_text.h"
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

int WriteDescriptionFile(const DescriptionLines& lines) {
  const int error = platform::WriteWholeFile(kDescriptionFile, DescriptionFileText(lines));
  if (error != 0) return error;
  // A file_id.diz replaced this way takes the name the program writes.
  const platform::ResolvedName written = platform::ResolveFileName(kDescriptionFile);
  // Reached only after a successful write, so the outcome of the rename does not change the 0
  // returned.
  if (written.missingError == 0 && written.path != kDescriptionFile) {
    platform::MoveFileTo(written.path, std::string(kDescriptionFile));
  }
  return 0;
}

bool WriteDescription(const DescriptionLines& lines) { return WriteDescriptionFile(lines) == 0; }

std::string WriteFailedText(int error, std::uint64_t bytes) {
  const platform::ResolvedName resolved = platform::ResolveFileName(kDescriptionFile);
  const platform::FileLook there = platform::LookAt(resolved.missingError == 0 ? resolved.path : std::string());
  std::string why;
  // The file's state outranks the error code: a read-only file is reported as such even when the
  // code is access denied.
  if (there.exists && !there.regular) {
    why = "not a regular file";
  } else if (there.exists && there.readOnly) {
    why = "it is read-only";
  } else if (error == platform::dos::kDiskFull && platform::OverFileSizeLimit(bytes)) {
    // Tested before the plain disk-full case, which has the same code and would otherwise hide the
    // limit.
    why = "file size limit reached";
  } else if (error == platform::dos::kDiskFull) {
    why = "the disk is full";
  } else if (error == platform::dos::kAccessDenied) {
    why = "this directory is read-only";
  } else if (error == platform::dos::kWriteProtected) {
    why = "the disk is write-protected";
  } else {
    why = "error " + std::to_string(error);
  }
  return std::string(kWriteFailedText) + " - " + why;
}

bool SaveDescription(const DescriptionLines& lines) {
  const int error = WriteDescriptionFile(lines);
  if (error == 0) return true;
  Beep();
  AcknowledgeFailure(WriteFailedText(error, DescriptionFileText(lines).size()));
  return false;
}

}  // namespace blurby
