#pragma once
// The start of every workflow that works on an archive's FILE_ID.DIZ: choose
// an archive and make sure it holds one.
#include <optional>
#include <string>
#include <string_view>

namespace blurby {

struct MissingDescriptionNotice {
  std::string_view text;  // shown for 3 seconds after the archive name check fails
  bool beep = false;
  // The workflow unpacks the member: one too large to be a description is
  // refused before an archiver runs (a small archive can unpack into a
  // member that fills the disk).
  bool unpacks = false;
  // The workflow changes the archive: a damaged one is refused, since the
  // archiver could drop the members the reader could not read.
  bool changes = false;
};

// The chosen archive's name, or nothing when the user cancelled, the archive
// could not be read (the reader has said so), it holds no FILE_ID.DIZ (the
// notice has been shown) or it is damaged where that matters: before a
// FILE_ID.DIZ was found, or at all for a workflow that changes it (the
// damage has been shown, until a key).
std::optional<std::string> PickDescribedArchive(const MissingDescriptionNotice& notice);

}  // namespace blurby
