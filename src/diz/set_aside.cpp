#include "diz/set_aside.h"

#include "platform/dos_files.h"
#include "platform/file_moves.h"

namespace blurby {

namespace {

// The real spelling of a regular file matching `name`, or "" when none.
std::string ExistingFile(std::string_view name) {
  const platform::ResolvedName resolved = platform::ResolveFileName(name);
  if (resolved.missingError != 0) return {};
  const platform::FileAttributes info = platform::GetFileAttributes(resolved.path);
  if (info.error != 0 || (info.attributes & platform::attr::kDirectory) != 0) return {};
  return resolved.path;
}

}  // namespace

SetAsideFile SetAside(std::string_view name) {
  SetAsideFile aside;
  aside.realName = std::string(name);
  const std::string existing = ExistingFile(name);
  if (existing.empty()) return aside;
  aside.realName = existing;
  if (auto hidden = platform::MoveToHiddenName(existing)) {
    aside.asideName = *hidden;
  } else {
    aside.failed = true;
  }
  return aside;
}

bool PutBack(const SetAsideFile& aside) {
  if (!aside.holdsFile()) return true;
  // Whatever took the name meanwhile goes, in whichever spelling it came.
  constexpr int kMaxSpellings = 64;
  for (int i = 0; i < kMaxSpellings; ++i) {
    const std::string replacement = ExistingFile(aside.realName);
    if (replacement.empty() || platform::RemoveOwnFile(replacement) != 0) break;
  }
  return platform::MoveFileTo(aside.asideName, aside.realName) == 0;
}

void DropSetAside(const SetAsideFile& aside) {
  if (aside.holdsFile()) platform::RemoveOwnFile(aside.asideName);
}

}  // namespace blurby
