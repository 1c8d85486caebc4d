#pragma once
// A member of an archive written out so that the viewer can show it.
//
// Ctrl+C or Esc stops the archiver while the member is on its way, however
// long it would keep the user waiting: before the viewer starts nothing is
// viewed, once it has started what has come is.
//
// With the local tools the member goes into a private temporary directory of
// this run and the user's directory is neither read nor written: unzip writes
// it to a pipe and only as much is copied into the private file as the viewer
// asks for (the archiver is stopped once the viewer wants no more); arj
// extracts it whole inside the private directory, up to what the viewer can
// show. The file viewed is the one regular file there, opened without
// following a link.
//
// With a DOS command line (COMSPEC, or PKUNZIP / ARJ on PATH) the member is
// extracted into the current directory as that command line does it: the
// user's files of that name (in any letter case) are set aside and put back
// under their exact names, only the file the archiver made (its name and
// inode) is removed afterwards, and a member name that cannot be passed
// safely is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diz/run_command.h"
#include "diz/set_aside.h"
#include "platform/child_stream.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"

namespace blurby {

class MemberForViewing {
 public:
  // Writes `member` of `archive` (a bare name in the current directory) out
  // for viewing and opens it. On failure its 3-second box has been shown and
  // opened() is false.
  MemberForViewing(const std::string& archive, const std::string& member);
  ~MemberForViewing();
  MemberForViewing(const MemberForViewing&) = delete;
  MemberForViewing& operator=(const MemberForViewing&) = delete;

  bool opened() const { return handle_ >= 0; }
  // The user stopped it with Ctrl+C or Esc before there was anything to
  // view: nothing was opened, and nothing more is to be said.
  bool cancelled() const { return cancelled_; }
  // A handle of services/text_file.h for the viewer (which closes it).
  int handle() const { return handle_; }
  // The name the member is shown under: its name without a directory part.
  const std::string& title() const { return title_; }

  // Stops the archiver, removes what was made and puts the user's file back
  // (with a box when that cannot be done). Also done on destruction.
  void Finish();

 private:
  struct Spelling {
    std::string name;
    platform::FileLook identity;
  };

  void OpenPrivately(ArchiverCommand command);
  void StartStream(const ArchiverCommand& shown, const ViewingRun& run);
  void ExtractWhole(const ArchiverCommand& shown, const ViewingRun& run);
  void OpenInDirectory(const ArchiverCommand& command);
  void GrowTo(std::uint64_t end);
  void Adopt(int fd);
  void Fail(const ArchiverCommand& shown, CommandOutcome outcome);
  void Cancelled();

  std::string title_;
  int handle_ = -1;
  bool finished_ = false;
  bool cancelled_ = false;

  // The private directory and what streams into it.
  std::optional<platform::PrivateDir> dir_;
  std::optional<platform::StreamingChild> child_;
  int writeFd_ = -1;
  std::uint64_t written_ = 0;
  bool ended_ = false;
  std::vector<char> buffer_;

  // Extraction into the current directory.
  std::vector<SetAsideFile> setAside_;  // the user's files of the member's name, any spelling
  std::optional<Spelling> made_;    // the file the archiver made
};

}  // namespace blurby
