/*
 * Fetches one archive member by running two programs in turn: lsar's JSON listing turns the
 * member's ordinal into an index, and unar writes the member with that index to its standard
 * output. Both go through one helper that takes the shared reader lock, collects output up to a
 * limit and stops the child beyond it. The working directory is made first and lives until the
 * result is returned. What arrived is then judged in a fixed order: over the limit, failed, wrong
 * size, read.
 */
#include "batch/unar_member.h"

#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "batch/reader_program_lock.h"
#include "platform/child_process.h"
#include "platform/child_stream.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/tree_removal.h"

namespace blurby {

namespace {

// lsar's listing of an archive of many thousand members stays well below this.
constexpr std::size_t kMostListing = 16 * 1024 * 1024;
constexpr std::size_t kPiece = 64 * 1024;

// Where the programs run: a directory of this call's own inside `scratch`,
// or a private directory of its own; removed when the call ends.
class WorkDirectory {
 public:
  // A failure leaves the path empty, which the caller must check before it starts a program there.
  explicit WorkDirectory(const std::string& scratch) {
    if (scratch.empty()) {
      owned_ = platform::PrivateDir::Make();
      if (owned_) path_ = owned_->Path();
      return;
    }
    std::string pattern = scratch + "/u-XXXXXX";
    // mkdtemp fills in the X's within the string itself, so calls sharing one `scratch` each get a
    // different directory.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    made_ = !path_.empty();
  }
  ~WorkDirectory() {
    // Only the directory made inside `scratch` is removed here; one held in `owned_` is left to
    // PrivateDir.
    if (made_) platform::RemoveTreeNow(path_.c_str());
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::optional<platform::PrivateDir> owned_;
  std::string path_;
  bool made_ = false;
};

MemberBytes Ended(MemberReadEnd end, std::string problem) {
  MemberBytes result;
  result.end = end;
  result.problem = std::move(problem);
  return result;
}

// The programs start in the work directory, where a relative path such as old/A.PAK would no
// longer lead to the archive.
std::string Absolute(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path : platform::AbsolutePath(path);
}

struct ProgramOutput {
  bool started = false;
  // Stays -1 when the child was stopped at the limit, so such a run looks failed to a caller that
  // tests the status first.
  int status = -1;
  std::string output;  // the first `limit` + 1 bytes at most
  std::string messages;
};

// Runs the program in `directory` and keeps at most `limit` + 1 bytes of its
// output: one more than the limit says that there was more.
ProgramOutput RunForOutput(const std::string& program, std::vector<std::string> args, const std::string& directory,
                           std::size_t limit) {
  // Held until the child has ended or been stopped. The lsar and unar runs for one member take it
  // separately, so another thread's program may run between them.
  const std::lock_guard<std::mutex> turn(ReaderProgramLock());
  ProgramOutput result;
  auto child = platform::StreamingChild::Start({program, std::move(args), directory, 0});
  if (!child) return result;
  result.started = true;
  std::vector<char> buffer(kPiece);
  for (;;) {
    const std::size_t got = child->ReadOutput(buffer.data(), buffer.size());
    if (got == 0) break;
    // At least 1 here, since the loop is left as soon as the output passes the limit. With a limit
    // of 10 and 8 bytes held, room is 3: a longer piece brings the output to 11 and the child is
    // stopped.
    const std::size_t room = limit + 1 - result.output.size();
    result.output.append(buffer.data(), std::min(room, got));
    if (result.output.size() > limit) {
      child->Stop();
      result.messages = child->Messages();
      return result;
    }
  }
  result.status = child->Wait();
  result.messages = child->Messages();
  return result;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line.resize(200);
  return line;
}

}  // namespace

// Walks the list counting brackets: depth 0 is the list itself, and an entry runs from the bracket
// that leaves depth 0 to the one that returns to it. For
// [{"XADIndex":0,"ZooIsDeleted":1},{"XADIndex":1}] and ordinal 0, the first entry is passed over
// uncounted and the second gives 1.
long UnarIndexOf(std::string_view json, std::size_t ordinal) {
  // The entries are the objects in the "lsarContents" list; each has its
  // "XADIndex" and, in a ZOO, "ZooIsDeleted". Strings are skipped whole, so
  // a name cannot be taken for a field.
  const std::size_t contents = json.find("\"lsarContents\"");
  if (contents == std::string_view::npos) return -1;
  std::size_t at = json.find('[', contents);
  if (at == std::string_view::npos) return -1;
  int depth = 0;
  std::size_t entryStart = 0;
  std::size_t seen = 0;
  for (++at; at < json.size(); ++at) {
    const char c = json[at];
    if (c == '"') {
      for (++at; at < json.size() && json[at] != '"'; ++at) {
        // Steps over the escaped character, so that \" does not end the string and a bracket in a
        // name does not upset the depth.
        if (json[at] == '\\') ++at;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (depth++ == 0) entryStart = at;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return -1;  // the end of the list
      if (--depth == 0) {
        const std::string_view entry = json.substr(entryStart, at - entryStart);
        constexpr std::string_view kDeleted = "\"ZooIsDeleted\":";
        const std::size_t deleted = entry.find(kDeleted);
        const std::size_t flag = deleted == std::string_view::npos
                                      ? std::string_view::npos
                                      : entry.find_first_not_of(' ', deleted + kDeleted.size());
        // An entry without the field, as in a PAK, counts as present.
        const bool isDeleted = flag != std::string_view::npos && entry[flag] == '1';
        if (!isDeleted) {
          if (seen == ordinal) {
            // JSON writes a quote inside a name as \", so this pattern, with its bare quote before
            // the colon, matches a key and not part of a name.
            const std::size_t index = entry.find("\"XADIndex\":");
            if (index == std::string_view::npos) return -1;
            // 11 is the length of the quoted key with its colon. If nothing follows, the position
            // is npos, the loop does not run and the result is -1.
            std::size_t digit = entry.find_first_not_of(' ', index + 11);
            long value = 0;
            bool any = false;
            for (; digit < entry.size() && entry[digit] >= '0' && entry[digit] <= '9'; ++digit) {
              value = value * 10 + (entry[digit] - '0');
              any = true;
              // Checked after every digit, so the next multiplication starts from at most
              // 100000000 and stays within even a 32-bit long.
              if (value > 100000000) return -1;
            }
            return any ? value : -1;
          }
          ++seen;
        }
      }
    }
  }
  return -1;
}

MemberBytes ReadWithUnar(const UnarMember& member, std::size_t limit, const std::string& scratch) {
  const std::optional<std::string> unar = platform::FindOnPath("unar");
  if (!unar) return Ended(MemberReadEnd::NoProgram, "unar is not installed");
  const std::optional<std::string> lsar = platform::FindOnPath("lsar");
  if (!lsar) return Ended(MemberReadEnd::NoProgram, "lsar is not installed");
  const WorkDirectory work(scratch);
  if (work.Path().empty()) return Ended(MemberReadEnd::Unreadable, "no private directory for unar");
  const std::string archive = Absolute(member.archive);

  const ProgramOutput listing = RunForOutput(*lsar, {"-ja", archive}, work.Path(), kMostListing);
  if (!listing.started) return Ended(MemberReadEnd::Unreadable, "lsar could not be started");
  // The listing's exit status is not consulted: what decides is whether the wanted entry is found
  // in the text.
  const long index = UnarIndexOf(listing.output, member.ordinal);
  if (index < 0) return Ended(MemberReadEnd::Damaged, "lsar does not list the member");

  const ProgramOutput run =
      RunForOutput(*unar, {"-o", "-", "-i", archive, std::to_string(index)}, work.Path(), limit);
  if (!run.started) return Ended(MemberReadEnd::Unreadable, "unar could not be started");
  // Must come before the status test, because a run stopped at the limit has status -1. Too much
  // output for a member whose stated size fits the limit is not TooLarge; it falls through and
  // ends as Damaged.
  if (run.output.size() > limit && member.size > limit) {
    MemberBytes result =
        Ended(MemberReadEnd::TooLarge, "the member is larger than " + std::to_string(limit) + " bytes");
    result.bytes = run.output.substr(0, limit);
    return result;
  }
  if (run.status != 0) {
    const std::string said = FirstLine(run.messages);
    return Ended(MemberReadEnd::Damaged, "unar failed" + (said.empty() ? std::string() : ": " + said));
  }
  // A member stated as 500 bytes of which none arrive is Damaged, while one of size 0 with no
  // output is Read and empty.
  if (run.output.size() != member.size) {
    return Ended(MemberReadEnd::Damaged, "unar gave " + std::to_string(run.output.size()) + " bytes of " +
                                             std::to_string(member.size));
  }
  MemberBytes result;
  result.end = MemberReadEnd::Read;
  result.bytes = run.output;
  return result;
}

}  // namespace blurby
