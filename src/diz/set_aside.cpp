/*
 * Moves files of the current directory to hidden names and later returns or deletes them. A
 * SetAsideFile carries the state between the calls: the real name, the hidden name and the other
 * spellings seen at the time. Setting aside registers the move with the platform layer, and
 * putting back or dropping unregisters it. RecordOwnCopy can change the hidden name in between, so
 * a copy of the record taken earlier no longer leads to the file.
 */
#include "diz/set_aside.h"

#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "platform/signal_cleanup.h"
#include "services/ascii_text.h"

namespace blurby {

namespace {

// The real spelling of a regular file matching `name`, or "" when none.
std::string ExistingFile(std::string_view name) {
  const platform::ResolvedName resolved = platform::ResolveFileName(name);
  if (resolved.missingError != 0) return {};
  const platform::FileAttributes info = platform::GetFileAttributes(resolved.path);
  // A directory counts as no file, so SetAside then reports nothing held and no failure.
  if (info.error != 0 || (info.attributes & platform::attr::kDirectory) != 0) return {};
  return resolved.path;
}

// Every name of the current directory that matches `name` in any letter
// case, with the file it leads to now.
std::vector<Spelling> SpellingsOf(std::string_view name) {
  std::vector<Spelling> spellings;
  const std::string wanted = AsciiCapitals(name);
  for (const std::string& entry : platform::NamesIn(".")) {
    if (AsciiCapitals(entry) != wanted) continue;
    if (const auto look = platform::IdentityOf(entry)) spellings.push_back({entry, *look});
  }
  return spellings;
}

bool IsDirectory(const Spelling& spelling) {
  const platform::FileAttributes info = platform::GetFileAttributes(spelling.name);
  return info.error == 0 && (info.attributes & platform::attr::kDirectory) != 0;
}

// Name and file must both match: a new file under an old spelling counts as made meanwhile, and
// PutBack removes it.
bool WasThere(const SetAsideFile& aside, const Spelling& now) {
  for (const Spelling& before : aside.untouched) {
    if (before.name == now.name && before.look.sameFile(now.look)) return true;
  }
  return false;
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
    // Listed after the move, so the file just set aside is not among them.
    aside.untouched = SpellingsOf(name);
  } else {
    aside.failed = true;
  }
  return aside;
}

bool PutBack(const SetAsideFile& aside) {
  if (!aside.holdsFile()) return true;
  // What took the name meanwhile goes, in whichever spelling it came; a
  // spelling that was there before is the user's and stays.
  for (const Spelling& now : SpellingsOf(aside.realName)) {
    // This has to come before the rename, since afterwards the user's own file would itself look
    // like a newcomer and be removed.
    if (now.look.exists && !WasThere(aside, now) && !IsDirectory(now)) platform::RemoveOwnFile(now.name);
  }
  const bool back = platform::MoveFileTo(aside.asideName, aside.realName) == 0;
  // Forgotten even when the rename failed: the file then stays under asideName, and only the false
  // result tells the caller.
  platform::ForgetMove(aside.asideName);
  if (back) platform::SetAsideEnded(aside.asideName, aside.realName);
  return back;
}

std::vector<SetAsideFile> SetAsideEverySpelling(std::string_view name, bool& failed) {
  failed = false;
  std::vector<SetAsideFile> files;
  for (const Spelling& spelling : SpellingsOf(name)) {
    if (IsDirectory(spelling)) continue;
    SetAsideFile aside = SetAsideExactly(spelling.name);
    if (aside.failed) {
      failed = true;
      PutBackAll(files);
      return {};
    }
    files.push_back(std::move(aside));
  }
  return files;
}

void PutBackAll(const std::vector<SetAsideFile>& files) {
  // The order matters. With FILE_ID.DIZ moved first and file_id.diz second, the first record lists
  // the second file as untouched, but the second record lists nothing. Returning FILE_ID.DIZ first
  // would make PutBack of file_id.diz delete it as a newcomer.
  for (auto it = files.rbegin(); it != files.rend(); ++it) PutBack(*it);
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
  // Without a new name, the old one and its remembered move stay in force.
  if (!renamed) return;
  // The remembered move must follow the file to its new hidden name.
  platform::ForgetMove(aside.asideName);
  aside.asideName = *renamed;
  platform::RememberMove(aside.asideName, aside.realName);
}

}  // namespace blurby
