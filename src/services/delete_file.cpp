/*
 * Checks the name's length before the file layer sees it, and turns the DOS error of a failed
 * removal into the register's code.
 */
#include "services/delete_file.h"

#include "platform/dos_files.h"
#include "services/file_error.h"

namespace blurby {

void DeleteFile(std::string_view name) {
  constexpr std::size_t kMaxNameLength = 64;
  SetLastFileError(0);
  if (name.empty() || name.size() > kMaxNameLength) {
    SetLastFileError(file_error::kBadFileName);
    return;
  }
  const int error = platform::RemoveFile(name);
  if (error != 0) SetLastFileError(FileErrorFromDos(error));
}

}  // namespace blurby
