#pragma once
// A fixture for tests that run archivers: a fresh current directory, the
// headless harness with frames kept, COMSPEC removed, and helpers to make
// archives, put programs first on PATH and look at the results. PATH and
// COMSPEC come back as they were after each test.
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "support/harness.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace blurby::test {

struct MemberInfo {
  std::string name;  // as stored
  std::uint64_t size = 0;
  bool operator==(const MemberInfo&) const = default;
  auto operator<=>(const MemberInfo&) const = default;
};
void PrintTo(const MemberInfo& member, std::ostream* out);

class ArchiveWorkspace : public ::testing::Test {
 protected:
  ArchiveWorkspace();
  ~ArchiveWorkspace() override;

  // Skips the test when the local archiver is not installed.
  void RequireTool(const std::string& tool);

  // A ZIP with stored members; its files are not left in the directory.
  static void MakeZip(const std::string& name, const std::vector<PlainMember>& members,
                      std::uint16_t madeBy = kZipMadeByDos);
  // An ARJ made by the arj program from files of those names and contents.
  void MakeArj(const std::string& name, const std::vector<PlainMember>& members);

  // An executable shell script in a directory of its own (not the current
  // one), first on PATH from then on. Returns its path.
  std::string PutOnPath(const std::string& name, const std::string& body);
  // PATH holding only the scripts' directory.
  void OnlyScriptsOnPath();
  // COMSPEC set to a script that writes its arguments, one per line in
  // brackets, to RecordedPath() and exits with `status`.
  void UseRecordingInterpreter(int status = 0);
  std::string RecordedPath() const { return scripts_ + "/record.txt"; }
  // The recorded arguments; empty when the interpreter never ran.
  std::vector<std::string> Recorded() const;

  // The archive's members as the directory reader sees them, sorted by name.
  static std::vector<MemberInfo> Members(const std::string& archive);
  // The regular files of the current directory, sorted.
  static std::vector<std::string> FilesHere();

  Harness harness;
  std::unique_ptr<TempDir> dir_;
  ScopedEnv comspec_{"COMSPEC", std::nullopt};
  ScopedEnv path_;
  std::string scripts_;
  std::string originalPath_;
  std::optional<ScopedEnv> comspecValue_;
};

}  // namespace blurby::test
