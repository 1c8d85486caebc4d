#include "diz/view_extraction.h"

#include <algorithm>
#include <utility>

#include "diz/failure_text.h"
#include "diz/set_aside.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/own_files.h"
#include "services/ascii_text.h"
#include "services/growing_file.h"
#include "shell/default_archive.h"
#include "shell/message_box.h"

namespace blurby {

namespace {

// Our own name for the streamed copy: a member's name never becomes a path.
constexpr const char* kStreamedName = "member";
constexpr std::size_t kPumpChunk = 64 * 1024;
// Enough for the viewer's first page, read before the viewer starts.
constexpr std::uint64_t kFirstPage = 64 * 1024;
// What the viewer can show of a member extracted whole: its 16,382 lines at
// 2 KiB each on average, which is also more than one line filling the text
// memory. An archiver that writes more is stopped there.
constexpr std::uint64_t kWholeExtractionBytes = 32 * 1024 * 1024;

// A name that reaches the DOS command line and comes back as that file: no
// control characters (archivers drop them), nothing that is a directory.
bool PassableName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

// Ctrl+C or Esc while the member is on its way: the user wants out, however
// long the archiver would keep them waiting.
bool StopKeyTyped() { return platform::ActiveConsole().StopKeyTyped(); }

bool GoodStatus(const ViewingRun& run, int status) {
  return std::find(run.goodStatuses.begin(), run.goodStatuses.end(), status) != run.goodStatuses.end();
}

CommandOutcome Outcome(CommandStatus status, const std::string& program, std::string messages = {}) {
  CommandOutcome outcome;
  outcome.status = status;
  outcome.program = program;
  outcome.errorOutput = std::move(messages);
  return outcome;
}

// The archiver said yes but left no regular file to view: what it left
// instead, in the user's words.
CommandOutcome NothingToView(const std::string& program, const std::optional<platform::FileLook>& left) {
  CommandOutcome outcome = Outcome(CommandStatus::Failed, program);
  outcome.cause = left ? "not a regular file - removed" : "no file came out of the archive";
  return outcome;
}

}  // namespace

MemberForViewing::MemberForViewing(const std::string& archive, const std::string& member)
    : title_(ExtractedFileName(member)) {
  const ArchiverCommand command = ExtractCommand(ArchiverFor(DefaultExt()), archive, member);
  if (RunsDosCommandLine(command)) {
    OpenInDirectory(command);
  } else {
    OpenPrivately(command);
  }
}

MemberForViewing::~MemberForViewing() { Finish(); }

void MemberForViewing::Fail(const ArchiverCommand& shown, CommandOutcome outcome) {
  AcknowledgeFailure(FailureReport(shown, outcome));
}

// Stopped with Ctrl+C or Esc before there was anything to view: nothing is
// viewed, and keys typed meanwhile are not meant for what comes next.
void MemberForViewing::Cancelled() {
  cancelled_ = true;
  platform::ActiveConsole().DiscardTypeAhead();
}

void MemberForViewing::Adopt(int fd) {
  if (fd < 0) return;
  const platform::OpenResult adopted = platform::AdoptFileHandle(fd);
  if (adopted.error == 0) handle_ = adopted.handle;
}

// ---- the local tools: a private directory --------------------------------

void MemberForViewing::OpenPrivately(ArchiverCommand command) {
  const ArchiverCommand shown = command;
  dir_ = platform::PrivateDir::Make();
  if (!dir_) {
    AcknowledgeFailure(WithName("No room for a temporary copy in ", platform::PrivateDirBase()));
    return;
  }
  // arj runs inside the private directory and needs the archive's whole path.
  if (command.archiver == ArchiverKind::Arj) command.archive = platform::AbsolutePath(command.archive);
  const ViewingRun run = LocalViewingRun(command);
  if (!run.problem.succeeded()) return Fail(shown, run.problem);
  if (run.toStandardOutput) {
    StartStream(shown, run);
  } else {
    ExtractWhole(shown, run);
  }
}

void MemberForViewing::StartStream(const ArchiverCommand& shown, const ViewingRun& run) {
  const std::string path = dir_->PathOf(kStreamedName);
  writeFd_ = platform::CreateOwnFile(path);
  if (writeFd_ < 0) {
    AcknowledgeFailure(WithName("No room for a temporary copy in ", platform::PrivateDirBase()));
    return;
  }
  child_ = platform::StreamingChild::Start({run.program, run.args, {}, 0});
  if (!child_) return Fail(shown, Outcome(CommandStatus::NotInstalled, run.problem.program));
  buffer_.resize(kPumpChunk);
  GrowTo(kFirstPage);
  if (child_->Cancelled()) return Cancelled();
  if (ended_) {
    // It has ended already: a failure is known before anything is shown.
    const int status = child_->Wait();
    if (!GoodStatus(run, status)) {
      return Fail(shown, Outcome(CommandStatus::Failed, run.problem.program, child_->Messages()));
    }
  }
  Adopt(platform::OpenRegularFile(path));
  if (opened() && !ended_) {
    WatchGrowingFile(
        handle_, [this](std::uint64_t end) { GrowTo(end); },
        [this] {
          // The viewer holds all it can show: the rest is never written.
          ended_ = true;
          child_->Stop();
        });
  }
}

// Copies the archiver's output into the private file until it reaches `end`
// or the output ends; the archiver waits on its full pipe meanwhile.
void MemberForViewing::GrowTo(std::uint64_t end) {
  while (!ended_ && written_ < end) {
    const std::size_t got = child_->ReadOutput(buffer_.data(), buffer_.size(), StopKeyTyped);
    if (got == 0) {
      ended_ = true;  // its output is complete
      break;
    }
    if (platform::WriteAll(writeFd_, buffer_.data(), got) != 0) {
      ended_ = true;  // the temporary directory is full: view what is there
      child_->Stop();
      break;
    }
    written_ += got;
  }
}

void MemberForViewing::ExtractWhole(const ArchiverCommand& shown, const ViewingRun& run) {
  child_ = platform::StreamingChild::Start({run.program, run.args, dir_->Path(), kWholeExtractionBytes});
  if (!child_) return Fail(shown, Outcome(CommandStatus::NotInstalled, run.problem.program));
  const int status = child_->Wait(/*keepOutput=*/true, StopKeyTyped);
  if (child_->Cancelled()) return Cancelled();
  // Exactly one regular file, or the extraction is not what was asked for.
  const std::vector<std::string> names = platform::PrivateDirEntries(dir_->Path());
  const std::string path = names.size() == 1 ? dir_->PathOf(names.front()) : std::string();
  const std::optional<platform::FileLook> file = path.empty() ? std::nullopt : platform::IdentityOf(path);
  // Stopped where the viewer could show no more: what is there is viewed.
  const bool stoppedAtLimit = child_->HitFileLimit() || (file && file->size >= kWholeExtractionBytes);
  if (!stoppedAtLimit && !GoodStatus(run, status)) {
    return Fail(shown, Outcome(CommandStatus::Failed, run.problem.program, child_->Messages()));
  }
  if (file) Adopt(platform::OpenRegularFile(path, file));
  if (!opened()) Fail(shown, NothingToView(run.problem.program, file));
}

// ---- a DOS command line: the current directory ---------------------------

void MemberForViewing::OpenInDirectory(const ArchiverCommand& command) {
  if (!PassableName(title_)) {
    AcknowledgeFailure(WithName("Cannot view ", title_, " - its name cannot be passed safely"));
    return;
  }
  // The user's files of this name in any spelling go out of the archiver's
  // way, so that it can neither write into one nor be taken for one.
  const std::string wanted = AsciiCapitals(title_);
  for (const std::string& name : platform::NamesIn(".")) {
    if (AsciiCapitals(name) != wanted) continue;
    SetAsideFile aside = SetAsideExactly(name);
    if (aside.failed) {
      AcknowledgeFailure(WithName("Cannot replace ", title_, " in this directory"));
      return;
    }
    setAside_.push_back(std::move(aside));
  }

  const CommandOutcome outcome = RunCommand(command);
  // What the archiver made (half a file, when it failed): that exact name,
  // else another spelling of it.
  for (const std::string& name : platform::NamesIn(".")) {
    if (AsciiCapitals(name) != wanted) continue;
    const auto identity = platform::IdentityOf(name);
    if (identity && (!made_ || name == title_)) made_ = Spelling{name, *identity};
  }
  if (!outcome.succeeded()) return Fail(command, outcome);
  if (made_) Adopt(platform::OpenRegularFile(made_->name, made_->identity));
  if (!opened()) Fail(command, NothingToView(outcome.program, made_ ? std::optional(made_->identity) : std::nullopt));
}

void MemberForViewing::Finish() {
  if (finished_) return;
  finished_ = true;
  ForgetGrowingFile(handle_);
  if (handle_ >= 0 && platform::IsOpenFileHandle(handle_)) platform::CloseFileHandle(handle_);
  if (child_) child_->Stop();
  platform::CloseDescriptor(writeFd_);
  writeFd_ = -1;
  if (dir_) dir_->Remove();

  // Only the very file the archiver made goes (a link or any other kind of
  // file included); every other name is the user's.
  if (made_) platform::RemoveIfSameFile(made_->name, made_->identity);
  for (const SetAsideFile& file : setAside_) {
    if (!PutBackIfFree(file)) {
      AcknowledgeFailure(
          BoxText().Name(file.realName).Words(" could not be put back - it is kept as ").Name(file.asideName));
    }
  }
}

}  // namespace blurby
