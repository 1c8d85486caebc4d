#include "batch/seven_zip_change.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "batch/library_archive.h"
#include "diz/archive_change.h"
#include "platform/child_process.h"
#include "platform/file_swap.h"
#include "platform/path_parts.h"
#include "platform/private_dir.h"
#include "services/crc32.h"

namespace blurby {

namespace {

constexpr std::string_view kNotConfirmed = "not confirmed in the archive";
constexpr std::string_view kMoved = "the archive changed meanwhile - it is left as it is";
// 7zz: no progress lines, yes to every question, names as they are (no
// wildcards).
const std::vector<std::string> kQuiet = {"-bd", "-y", "-spd"};

using platform::BaseNameOf;
using platform::DirectoryOf;

// Only `name` is folded, so kDescriptionFile has to be in capitals. The folding is plain ASCII and
// does not depend on the locale. A member in a folder, such as "docs/FILE_ID.DIZ", differs in
// length and does not match.
bool IsDescription(std::string_view name) {
  if (name.size() != kDescriptionFile.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kDescriptionFile[i]) return false;
  }
  return true;
}

// Every member but the top-level FILE_ID.DIZ in any case, in name order.
using Kept = std::vector<std::tuple<std::string, std::uint64_t, std::int64_t, bool, std::uint32_t>>;
// Sorted so that two digests compare equal when 7zz merely stored the members in another order.
// Repeated names stay as separate entries, so losing one of them shows.
Kept OthersOf(const std::vector<MemberDigest>& members) {
  Kept kept;
  for (const MemberDigest& digest : members) {
    const LibraryMember& m = digest.member;
    if (IsDescription(m.name)) continue;
    kept.emplace_back(m.name, m.size, m.modified, m.regular, digest.crc);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// Keeps each spelling as stored, because the names are passed to 7zz for removal.
std::vector<std::string> DescriptionNames(const std::vector<MemberDigest>& members) {
  std::vector<std::string> names;
  for (const MemberDigest& digest : members) {
    if (IsDescription(digest.member.name)) names.push_back(digest.member.name);
  }
  return names;
}

// An empty file counts as read and gives empty `bytes`, because only a bad input stream is an
// error. On failure `bytes` is left as it was.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return false;
  bytes = all.str();
  return true;
}

// `moved` lets the caller tell an archive that changed underneath from the other refusals.
SevenZipChange Refused(std::string why, bool moved = false) {
  SevenZipChange change;
  change.why = std::move(why);
  change.archiveMoved = moved;
  return change;
}

// What 7zz said, cut to one line.
std::string Said(const platform::ChildResult& run) {
  // "Scanning\n\nCannot open\r\n" becomes "Cannot open": the trailing breaks go first, as
  // otherwise the last line would be empty.
  std::string text = run.errorOutput;
  // Its own complaint is the last line that is not empty.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t line = text.find_last_of('\n');
  if (line != std::string::npos) text = text.substr(line + 1);
  for (char& c : text) {
    // The cast keeps bytes above 127 from looking negative, so accented letters are not blanked
    // along with the control characters.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  if (text.size() > 120) text.resize(120);
  return text;
}

SevenZipChange Failed(const platform::ChildResult& run) {
  // Tested first, as the exit status of a program that never ran says nothing.
  if (!run.started) return Refused("7zz could not be started");
  const std::string said = Said(run);
  return Refused("7zz failed (exit status " + std::to_string(run.exitStatus) + ")" +
                 (said.empty() ? std::string() : ": " + said));
}

}  // namespace

SevenZipChange ChangeSevenZip(ArchiverOperation operation, const std::string& archive,
                              const std::string& sourceDirectory, const std::optional<platform::FileLook>& expected) {
  const bool insert = operation == ArchiverOperation::Insert;
  // Links are resolved so that the private directory and the swap concern the real file, not a
  // link that leads to it.
  const std::string target = platform::AbsoluteRealPath(archive);
  // Taken before the archive is read, so a change during the digest or the 7zz runs still shows at
  // the swap.
  const platform::FileLook look = platform::LookAt(target);
  if (expected && !look.unchangedFrom(*expected)) return Refused(std::string(kMoved), true);
  if (!look.exists) return Refused("no such file");
  if (auto why = WhyNotChangeable(archive)) return Refused(*why);
  const std::optional<std::string> program = platform::FindOnPath("7zz");
  if (!program) return Refused("7zz is not installed (Debian's 7zip package)");

  const auto before = DigestWithLibrary(target);
  if (!before) return Refused("the archive cannot be read whole - it is left as it is");
  const std::vector<std::string> named = DescriptionNames(*before);
  // Removing what is not there succeeds without starting 7zz.
  if (!insert && named.empty()) {
    SevenZipChange nothing;
    nothing.done = true;
    nothing.nothingToDo = true;
    return nothing;
  }
  std::string bytes;
  // Read here to compare with the stored member later; 7zz reads the file again by itself.
  if (insert && !ReadWhole(sourceDirectory + "/" + std::string(kDescriptionFile), bytes)) {
    return Refused(std::string(kDescriptionFile) + " could not be read");
  }

  int error = 0;
  // In the archive's own directory, which normally keeps the link and the swap within one file
  // system.
  auto work = platform::PrivateDir::MakeIn(DirectoryOf(target), &error);
  if (!work) return Refused("no private directory beside the archive");
  const std::string fresh = work->PathOf(BaseNameOf(target));
  if (const int linked = platform::LinkOrCopy(target, fresh); linked != 0) {
    return Refused(linked == ENOSPC || linked == EDQUOT ? "no room for a private copy beside the archive"
                                                        : "no private copy of the archive could be made");
  }
  // Every other spelling goes first, so that one FILE_ID.DIZ is left.
  std::vector<std::string> remove;
  for (const std::string& name : named) {
    // On insert an exact FILE_ID.DIZ stays for the add to replace: of "file_id.diz" and
    // "FILE_ID.DIZ" only the first is removed. On removal all of them go.
    if (!insert || name != kDescriptionFile) remove.push_back(name);
  }
  if (!remove.empty()) {
    std::vector<std::string> args = {"d"};
    args.insert(args.end(), kQuiet.begin(), kQuiet.end());
    // Ends the options, so a member name that begins with "-" is not taken for one.
    args.push_back("--");
    args.push_back(fresh);
    args.insert(args.end(), remove.begin(), remove.end());
    platform::ChildOptions options;
    options.workingDirectory = work->Path();
    const platform::ChildResult run = platform::RunChild(*program, args, options);
    if (run.exitStatus != 0) return Failed(run);
  }
  if (insert) {
    std::vector<std::string> args = {"a", "-t7z"};
    args.insert(args.end(), kQuiet.begin(), kQuiet.end());
    args.insert(args.end(), {"--", fresh, std::string(kDescriptionFile)});
    platform::ChildOptions options;
    // The file is named without a folder and found from here, so it is stored at the top level of
    // the archive.
    options.workingDirectory = sourceDirectory;
    const platform::ChildResult run = platform::RunChild(*program, args, options);
    if (run.exitStatus != 0) return Failed(run);
  }

  // An exit status of zero is not taken as proof; the result is read back and compared.
  const auto after = DigestWithLibrary(fresh);
  if (!after) return Refused(std::string(kNotConfirmed));
  const std::vector<std::string> left = DescriptionNames(*after);
  if (insert) {
    if (left.size() != 1 || left.front() != kDescriptionFile) return Refused(std::string(kNotConfirmed));
    for (const MemberDigest& digest : *after) {
      // Type, size and checksum must match the bytes read earlier, which also catches a source
      // file that changed before 7zz read it.
      if (digest.member.name == kDescriptionFile &&
          (!digest.member.regular || digest.member.size != bytes.size() || digest.crc != Crc32(bytes))) {
        return Refused(std::string(kNotConfirmed));
      }
    }
  } else if (!left.empty()) {
    return Refused(std::string(kNotConfirmed));
  }
  // Refuses the result when any other member was lost, added or altered, including its time.
  if (OthersOf(*before) != OthersOf(*after)) return Refused(std::string(kNotConfirmed));

  // Done before the swap, so that the file already has its owner when it appears under the
  // archive's name.
  if (const auto ownership = platform::OwnershipOf(target)) platform::GiveOwnership(fresh, *ownership);
  const platform::SwapResult swap = platform::SwapIntoPlace(fresh, target, look);
  switch (swap.end) {
    case platform::SwapEnd::Swapped: {
      SevenZipChange done;
      done.done = true;
      return done;
    }
    case platform::SwapEnd::TargetMoved: return Refused(std::string(kMoved), true);
    case platform::SwapEnd::Failed: break;
  }
  return Refused("the new archive could not be put in place (error " + std::to_string(swap.error) + ")");
}

}  // namespace blurby
