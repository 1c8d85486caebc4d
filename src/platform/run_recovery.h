#pragma once
// Undoing runs that were killed: at start-up, the record of every run of this
// user that is no longer alive (run_record.h) is read and what it names is
// dealt with, in this order: a child group of that run still alive is ended;
// an archive a DOS line was changing is put back from the copy kept of it
// when it is missing or changed; files it set aside go back under their
// names; its half-written copies and private directories go. Only what a
// record names is touched, and only while it is still the very file recorded.
// Uses run_record.h, own_files.h and private_dir.h.
#include <string>
#include <vector>

#include "platform/own_files.h"

namespace blurby::platform {

struct Recovery {
  // Set-aside files that could not go back (their name holds another file):
  // they stay, under their set-aside names, and the user is told.
  std::vector<Leftover> leftovers;
  int groupsEnded = 0;
  // Archives put back from the copy kept before a DOS line ran on them.
  std::vector<std::string> archivesRestored;
};

Recovery RecoverEndedRuns();

}  // namespace blurby::platform
