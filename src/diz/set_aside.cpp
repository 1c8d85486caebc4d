#include "diz/set_aside.h"

#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/signal_cleanup.h"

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
  const std::string existing = ExistingFile(name);
  if (existing.empty()) {
    SetAsideFile nothing;
    nothing.realName = std::string(name);
    return nothing;
  }
  return SetAsideExactly(existing);
}

SetAsideFile SetAsideExactly(const std::string& name) {
  SetAsideFile aside;
  aside.realName = name;
  if (auto hidden = platform::MoveToHiddenName(name)) {
    aside.asideName = *hidden;
    // Should the program be ended before it is put back or dropped.
    platform::RememberMove(aside.asideName, aside.realName);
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
  const bool back = platform::MoveFileTo(aside.asideName, aside.realName) == 0;
  platform::ForgetMove(aside.asideName);
  if (back) platform::SetAsideEnded(aside.asideName, aside.realName);
  return back;
}

bool PutBackIfFree(const SetAsideFile& aside) {
  if (!aside.holdsFile()) return true;
  const bool back = platform::RenameWithoutReplacing(aside.asideName, aside.realName) == 0;
  platform::ForgetMove(aside.asideName);
  if (back) platform::SetAsideEnded(aside.asideName, aside.realName);
  return back;
}

void DropSetAside(const SetAsideFile& aside) {
  if (!aside.holdsFile()) return;
  const bool dropped = platform::RemoveOwnFile(aside.asideName) == 0;
  platform::ForgetMove(aside.asideName);
  if (dropped) platform::SetAsideEnded(aside.asideName, aside.realName);
}

void RecordOwnCopy(SetAsideFile& aside) {
  if (!aside.holdsFile()) return;
  const std::string copy = ExistingFile(aside.realName);
  const platform::FileLook look = platform::LookAt(copy.empty() ? aside.realName : copy);
  if (!look.regular) return;
  const auto renamed = platform::RecordOwnCopy(aside.asideName, look.inode);
  if (!renamed) return;
  platform::ForgetMove(aside.asideName);
  aside.asideName = *renamed;
  platform::RememberMove(aside.asideName, aside.realName);
}

}  // namespace blurby
