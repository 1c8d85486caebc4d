/*
 * Gives each test a scratch current directory and, apart from it, a directory for scripts.
 * PutOnPath and UseRecordingInterpreter write shell scripts there; the interpreter adds its
 * arguments to a record file that Recorded reads back. PATH is changed with plain setenv calls,
 * and path_, set up in the constructor, puts it back at the end. Archives come from the byte
 * builders or, for MakeArj, from the real arj program.
 */
#include "support/archive_workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/child_process.h"
#include "shell/entry_table.h"

namespace blurby::test {

namespace {
std::string CurrentPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

std::string MakeScriptsDirectory() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's, hence the
  // writable, zero-terminated copy.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/blurby-bin-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return {};
  return buffer.data();
}
}  // namespace

ArchiveWorkspace::ArchiveWorkspace()
    : dir_(std::make_unique<TempDir>()),
      path_("PATH", CurrentPath()),
      scripts_(MakeScriptsDirectory()),
      originalPath_(CurrentPath()) {
  harness.console().KeepFrames(true);
}

ArchiveWorkspace::~ArchiveWorkspace() {
  // This setting was laid over comspec_, so it must go first; comspec_ then restores the value
  // from before the test.
  comspecValue_.reset();
  dir_.reset();
  std::error_code ec;
  // The error_code form does not throw on a failed removal, which in a destructor would end the
  // whole test program.
  if (!scripts_.empty()) std::filesystem::remove_all(scripts_, ec);
}

void ArchiveWorkspace::RequireTool(const std::string& tool) {
  // GTEST_SKIP returns from this function only; a test body that calls it runs on unless it checks
  // IsSkipped().
  if (!platform::FindOnPath(tool)) GTEST_SKIP() << tool << " is not installed";
}

void ArchiveWorkspace::MakeZip(const std::string& name, const std::vector<PlainMember>& members,
                               std::uint16_t madeBy) {
  TempDir::WriteFile(name, ZipArchive(members, madeBy));
}

void ArchiveWorkspace::MakeArj(const std::string& name, const std::vector<PlainMember>& members) {
  // Built in a directory of its own so that the member files stay out of the
  // current one.
  const std::string work = scripts_ + "/arj-work";
  std::filesystem::create_directories(work);
  std::vector<std::string> args{"a", "-y", "-!\x01", "--", "made.arj"};
  for (const PlainMember& m : members) {
    std::ofstream(work + "/" + m.name, std::ios::binary) << m.data;
    args.push_back(m.name);
  }
  // The child inherits the current directory, so the process itself moves for the run. It must be
  // back before the rename, because a relative name belongs to the test's directory.
  const std::string previous = std::filesystem::current_path().string();
  if (chdir(work.c_str()) != 0) ADD_FAILURE() << "cannot enter " << work;
  const platform::ChildResult made = platform::RunChild("arj", args);
  if (chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previous;
  ASSERT_TRUE(made.started && made.exitStatus == 0) << made.errorOutput;
  std::filesystem::rename(work + "/made.arj", name);
  std::filesystem::remove_all(work);
}

std::string ArchiveWorkspace::PutOnPath(const std::string& name, const std::string& body) {
  const std::string path = scripts_ + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
  const std::string current = CurrentPath();
  // The prefix check keeps a second script from adding the directory again.
  if (current.rfind(scripts_ + ":", 0) != 0) setenv("PATH", (scripts_ + ":" + current).c_str(), 1);
  return path;
}

void ArchiveWorkspace::OnlyScriptsOnPath() { setenv("PATH", scripts_.c_str(), 1); }

void ArchiveWorkspace::UseRecordingInterpreter(int status) {
  const std::string path = scripts_ + "/interpreter.sh";
  // Appending gathers the arguments of several runs, and the brackets make blanks and empty
  // arguments visible: "a b" is recorded as [a b].
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '"
                      << RecordedPath() << "'\nexit " << status << "\n";
  chmod(path.c_str(), 0755);
  comspecValue_.emplace("COMSPEC", path);
}

std::vector<std::string> ArchiveWorkspace::Recorded() const {
  std::vector<std::string> lines;
  std::ifstream in(RecordedPath());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<MemberInfo> ArchiveWorkspace::Members(const std::string& archive) {
  std::vector<MemberInfo> members;
  for (const ArchiveEntry& entry : ReadArchiveEntries(archive, kMaxArchiveEntries, nullptr)) {
    members.push_back({entry.StoredName, entry.FileSize});
  }
  std::sort(members.begin(), members.end());
  return members;
}

void PrintTo(const MemberInfo& member, std::ostream* out) { *out << member.name << " (" << member.size << ")"; }

std::vector<std::string> ArchiveWorkspace::FilesHere() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace blurby::test
