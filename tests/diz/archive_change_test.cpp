// An archive changes in one step: whatever stops the archiver (Ctrl+C, a
// signal, the program killed), the archive at its name is the old one whole
// or the checked new one, and the next start leaves no debris; a result is
// a success only when its bytes are right; an archive that changed under the
// editor is never overwritten; read-only is read-only for root too; and a
// failure names the step that failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "diz/archive_change.h"
#include "diz/description_test_support.h"
#include "diz/edit_archive_description.h"
#include "diz/member_extraction.h"
#include "platform/child_process.h"
#include "platform/own_files.h"
#include "platform/private_dir.h"
#include "platform/tree_removal.h"
#include "platform/run_recovery.h"
#include "shell/default_archive.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"

namespace blurby::test {
namespace {

const std::uint16_t kDate = DosDate(1996, 5, 4);

PlainMember Member(std::string name, std::string data) { return {std::move(name), std::move(data), kDate}; }

constexpr platform::KeyPress kEnterKey{13, 0};
constexpr platform::KeyPress kEndKey{0, 79};
constexpr platform::KeyPress kF10Key{0, 68};

// The headless console with two hooks: one run when a key is read (to change
// the world while the editor is open), one that says whether Ctrl+C is typed
// while a child runs.
class HookedConsole : public platform::HeadlessConsole {
 public:
  std::function<void(const platform::KeyPress&)> onKey;
  std::function<bool()> interrupt;
  std::optional<platform::KeyPress> ReadKey(bool block) override {
    auto key = HeadlessConsole::ReadKey(block);
    if (key && onKey) onKey(*key);
    return key;
  }
  bool InterruptTyped() override { return interrupt ? interrupt() : HeadlessConsole::InterruptTyped(); }
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Waits (up to 20 s) for the shim to say which process paused.
int PausedPid(const std::string& pauseDir) {
  const std::string paused = pauseDir + "/paused";
  for (int i = 0; i < 2000 && !Exists(paused); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(paused);
  int pid = 0;
  in >> pid;
  return pid;
}

// Waits until `pid` (not our child) has ended.
void WaitGone(int pid) {
  for (int i = 0; i < 2000; ++i) {
    if (kill(pid, 0) != 0) return;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip, state;
    stat >> skip >> skip >> state;
    if (state == "Z") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What the next start does before the menu.
void NextStart() { platform::RecoverEndedRuns(); }

class ArchiveChangeTest : public ArchiveWorkspace {
 protected:
  void SetUp() override {
    RequireTool("zip");
    RequireTool("unzip");
    RequireTool("arj");
    SetDefaultExt(".ZIP");
    hooked.KeepFrames(true);
    platform::SetActiveConsole(&hooked);
  }
  void TearDown() override { platform::SetActiveConsole(&harness.console()); }

  std::string Make(const std::string& ext, const std::vector<PlainMember>& members) {
    const std::string name = "FILES" + ext;
    if (ext == ".ZIP") {
      MakeZip(name, members);
    } else {
      MakeArj(name, members);
    }
    return name;
  }
  std::vector<std::string> Messages() { return ShownMessages(hooked); }
  std::string LastMessage() {
    const std::vector<std::string> shown = Messages();
    return shown.empty() ? std::string() : shown.back();
  }
  static std::vector<std::string> AllNames() {
    std::vector<std::string> names = platform::NamesIn(".");
    std::sort(names.begin(), names.end());
    return names;
  }
  // Empties the current directory for the next case of a table.
  static void Clear() {
    for (const std::string& name : platform::NamesIn(".")) {
      chmod(name.c_str(), 0700);
      platform::RemoveTreeNow(name.c_str());
      std::remove(name.c_str());
    }
  }

  HookedConsole hooked;
};

// ---- stopped between the archiver's delete and its rename -----------------------

enum class Stop { CtrlC, Term, Hup, Kill };

TEST_F(ArchiveChangeTest, AnArchiverStoppedBetweenItsDeleteAndItsRenameLeavesTheOldArchiveWhole) {
  const struct {
    Stop stop;
    int signal;
    const char* what;
  } stops[] = {{Stop::CtrlC, 0, "Ctrl+C"}, {Stop::Term, SIGTERM, "SIGTERM"}, {Stop::Hup, SIGHUP, "SIGHUP"},
               {Stop::Kill, SIGKILL, "SIGKILL"}};
  int round = 0;
  for (const char* ext : {".ZIP", ".ARJ"}) {
    for (const bool insert : {true, false}) {
      for (const auto& stop : stops) {
        const std::string label = std::string(ext) + (insert ? " insert, " : " delete, ") + stop.what;
        Clear();
        SetDefaultExt(ext);
        const std::string archive = Make(ext, {Member("README.TXT", "readme\r\n"), Member("FILE_ID.DIZ", "old\r\n")});
        if (insert) TempDir::WriteFile("FILE_ID.DIZ", "the new description\r\n");
        const std::string before = TempDir::ReadFile(archive);
        const std::vector<std::string> names = AllNames();
        const std::string pauseDir = scripts_ + "/pause" + std::to_string(++round);
        ASSERT_EQ(mkdir(pauseDir.c_str(), 0700), 0);
        hooked.interrupt = [&] { return stop.stop == Stop::CtrlC && Exists(pauseDir + "/paused"); };
        std::thread stopper;
        if (stop.signal != 0) {
          stopper = std::thread([&] {
            const int pid = PausedPid(pauseDir);
            if (pid > 0) kill(pid, stop.signal);
          });
        }
        bool changed = false;
        {
          ScopedEnv preload("LD_PRELOAD", BLURBY_PAUSE_SHIM);
          ScopedEnv where("BLURBY_PAUSE_DIR", pauseDir);
          changed = insert ? InsertIntoArchive(archive, ArchiverWay::LocalTools)
                           : DeleteFromArchive(archive, ArchiverWay::LocalTools).deleted;
        }
        if (stopper.joinable()) stopper.join();
        hooked.interrupt = nullptr;
        EXPECT_TRUE(Exists(pauseDir + "/paused")) << label << ": the archiver never got there";
        EXPECT_FALSE(changed) << label;
        EXPECT_EQ(TempDir::ReadFile(archive), before) << label << ": the old archive, whole, at its name";
        if (insert) {
          EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the new description\r\n") << label;
        }
        NextStart();
        EXPECT_EQ(AllNames(), names) << label << ": nothing left after the next start";
      }
    }
  }
}

// The program itself killed while the archiver waits between its delete and
// its rename (the archiver then killed too): the archive is whole at its
// name, and the next start removes what the run left beside it.
TEST_F(ArchiveChangeTest, AProgramKilledWhileTheArchiverIsMidwayLeavesTheArchiveWholeAndTheNextStartClears) {
  int round = 0;
  for (const char* ext : {".ZIP", ".ARJ"}) {
    for (const bool insert : {true, false}) {
      const std::string label = std::string(ext) + (insert ? " insert" : " delete");
      Clear();
      SetDefaultExt(ext);
      const std::string archive = Make(ext, {Member("README.TXT", "readme\r\n"), Member("FILE_ID.DIZ", "old\r\n")});
      if (insert) TempDir::WriteFile("FILE_ID.DIZ", "the new description\r\n");
      const std::string before = TempDir::ReadFile(archive);
      const std::vector<std::string> names = AllNames();
      const std::string pauseDir = scripts_ + "/killed" + std::to_string(++round);
      ASSERT_EQ(mkdir(pauseDir.c_str(), 0700), 0);
      pid_t program = 0;
      {
        ScopedEnv preload("LD_PRELOAD", BLURBY_PAUSE_SHIM);
        ScopedEnv where("BLURBY_PAUSE_DIR", pauseDir);
        program = fork();
        if (program == 0) {
          if (insert) {
            InsertIntoArchive(archive, ArchiverWay::LocalTools);
          } else {
            DeleteFromArchive(archive, ArchiverWay::LocalTools);
          }
          _exit(0);
        }
      }
      ASSERT_GT(program, 0);
      const int archiver = PausedPid(pauseDir);
      kill(program, SIGKILL);
      int status = 0;
      waitpid(program, &status, 0);
      ASSERT_GT(archiver, 0) << label;
      kill(archiver, SIGKILL);
      WaitGone(archiver);
      EXPECT_EQ(TempDir::ReadFile(archive), before) << label;
      EXPECT_NE(AllNames(), names) << label << ": the run's directory is still there before the next start";
      NextStart();
      EXPECT_EQ(AllNames(), names) << label;
      EXPECT_EQ(TempDir::ReadFile(archive), before) << label;
    }
  }
}

// ---- a success is the right bytes ----------------------------------------------

// An archiver that stores other bytes of the same size, or an extraction
// that writes them: not a success, and nothing of the user's goes.
TEST_F(ArchiveChangeTest, WrongBytesOfTheRightSizeAreNoSuccess) {
  const std::string realZip = *platform::FindOnPath("zip");
  const std::string realUnzip = *platform::FindOnPath("unzip");
  // Runs the real zip on a same-size file of X's in a directory of its own.
  PutOnPath("zip", "size=$(wc -c < FILE_ID.DIZ); d=$(mktemp -d \"" + scripts_ +
                       "/lie.XXXXXX\"); head -c \"$size\" /dev/zero | tr '\\0' X > \"$d/FILE_ID.DIZ\"; "
                       "cd \"$d\" && exec '" + realZip + "' \"$@\"");
  MakeZip("FILES.ZIP", {Member("README.TXT", "readme\r\n"), Member("FILE_ID.DIZ", "old\r\n")});
  const std::string before = TempDir::ReadFile("FILES.ZIP");
  TempDir::WriteFile("FILE_ID.DIZ", "my description\r\n");
  EXPECT_FALSE(InsertIntoArchive("FILES.ZIP", ArchiverWay::LocalTools));
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into FILES.ZIP: not confirmed in the archive - Any Key To Continue");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my description\r\n");
  EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), before);

  // unzip that writes X's over what it extracted.
  PutOnPath("unzip", "'" + realUnzip + "' \"$@\" || exit $?; for f in *; do s=$(wc -c < \"$f\"); "
                     "head -c \"$s\" /dev/zero | tr '\\0' X > \"$f\"; done");
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", ArchiverWay::LocalTools));
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from FILES.ZIP: its CRC-32 is not the archive's - Any Key To Continue");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my description\r\n");
}

// A DOS line that unpacks a member stored in small letters, with no file of
// that name here: it arrives as FILE_ID.DIZ, as the box says.
TEST_F(ArchiveChangeTest, ADosExtractionArrivesInCapitals) {
  PutOnPath("PKUNZIP", "printf 'From the archive\\r\\n' > file_id.diz");
  MakeZip("FILES.ZIP", {Member("file_id.diz", "From the archive\r\n")});
  const ArchiverWay way = WorkflowWay({ArchiverOperation::Extract});
  ASSERT_EQ(way, ArchiverWay::DosLine);
  EXPECT_TRUE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", way));
  EXPECT_EQ(AllNames(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "From the archive\r\n");
}

// The same as a DOS line (a PKUNZIP that writes X's in the current
// directory): the user's older file comes back, and with none there the
// wrong file does not stay.
TEST_F(ArchiveChangeTest, WrongBytesFromADosExtractionAreNoSuccessEither) {
  PutOnPath("PKUNZIP", "printf 'XXXXXXXXXXXXXXXXXX' > FILE_ID.DIZ");
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
  const ArchiverWay way = WorkflowWay({ArchiverOperation::Extract});
  ASSERT_EQ(way, ArchiverWay::DosLine);
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", way));
  EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from FILES.ZIP: its CRC-32 is not the archive's - Any Key To Continue");
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILES.ZIP"});
  TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
  EXPECT_FALSE(ExtractFromArchive("FILES.ZIP", "FILE_ID.DIZ", way));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n");
  EXPECT_EQ(AllNames(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

// A new archive the reader cannot read whole (cut short) is no success.
TEST_F(ArchiveChangeTest, ACutNewArchiveIsNoSuccess) {
  const std::string realZip = *platform::FindOnPath("zip");
  // The real zip, then the archive it wrote (after --out, else the first
  // *.ZIP it was given) cut in the middle.
  PutOnPath("zip", "'" + realZip + "' \"$@\" || exit $?; out=''; first=''; prev=''; for a in \"$@\"; do "
                   "[ \"$prev\" = --out ] && out=$a; case $a in *.ZIP) [ -n \"$first\" ] || first=$a;; esac; "
                   "prev=$a; done; [ -n \"$out\" ] || out=$first; "
                   "s=$(wc -c < \"$out\"); head -c $((s / 2)) \"$out\" > \"$out.cut\" && mv \"$out.cut\" \"$out\"");
  MakeZip("FILES.ZIP", {Member("README.TXT", "readme\r\n")});
  const std::string before = TempDir::ReadFile("FILES.ZIP");
  TempDir::WriteFile("FILE_ID.DIZ", "my description\r\n");
  EXPECT_FALSE(InsertIntoArchive("FILES.ZIP", ArchiverWay::LocalTools));
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my description\r\n");
  EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), before);
}

// ---- what a change keeps ---------------------------------------------------------

TEST_F(ArchiveChangeTest, TheNewArchiveKeepsTheModeAndALinkStaysALink) {
  for (const char* ext : {".ZIP", ".ARJ"}) {
    Clear();
    SetDefaultExt(ext);
    TempDir::MakeDirectory("real");
    const std::string archive = Make(ext, {Member("README.TXT", "readme\r\n")});
    ASSERT_EQ(std::rename(archive.c_str(), ("real/" + archive).c_str()), 0);
    ASSERT_EQ(symlink(("real/" + archive).c_str(), archive.c_str()), 0);
    TempDir::SetMode("real/" + archive, 0640);
    TempDir::WriteFile("FILE_ID.DIZ", "described\r\n");
    EXPECT_TRUE(InsertIntoArchive(archive, ArchiverWay::LocalTools)) << ext;
    struct stat info {};
    ASSERT_EQ(lstat(archive.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << ext;
    ASSERT_EQ(stat(("real/" + archive).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << ext;
    EXPECT_EQ(Members("real/" + archive),
              (std::vector<MemberInfo>{{"FILE_ID.DIZ", 11}, {"README.TXT", 8}}))
        << ext;
    EXPECT_EQ(platform::NamesIn("real"), std::vector<std::string>{archive}) << ext << ": nothing beside it";
  }
}

TEST_F(ArchiveChangeTest, DeletingTheOnlyMemberEmptiesOrRemovesTheArchiveOnlyAfterTheCheck) {
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "only\r\n")});
  const DeleteOutcome zip = DeleteFromArchive("FILES.ZIP", ArchiverWay::LocalTools);
  EXPECT_TRUE(zip.deleted);
  EXPECT_FALSE(zip.archiveGone);
  EXPECT_EQ(TempDir::ReadFile("FILES.ZIP").size(), 22u) << "zip leaves an empty archive";

  SetDefaultExt(".ARJ");
  MakeArj("FILES.ARJ", {Member("FILE_ID.DIZ", "only\r\n")});
  const DeleteOutcome arj = DeleteFromArchive("FILES.ARJ", ArchiverWay::LocalTools);
  EXPECT_TRUE(arj.deleted);
  EXPECT_TRUE(arj.archiveGone);
  EXPECT_FALSE(Exists("FILES.ARJ"));
  EXPECT_EQ(AllNames(), std::vector<std::string>{"FILES.ZIP"});
}

// ---- the archive changed while the editor was open ----------------------------------

TEST_F(ArchiveChangeTest, AnArchiveChangedOrGoneWhileEditingIsNotOverwrittenAndTheTextIsKept) {
  const std::string typed = Field("From the archive!") + kCrLf;
  const struct {
    const char* what;
    bool draft;    // the user's own FILE_ID.DIZ is in the directory
    bool vanish;   // the archive is deleted rather than replaced
    const char* kept;
    bool taken001 = false;  // a FILE_ID.001 of the user's is there too
  } cases[] = {
      {"replaced", false, false, "FILE_ID.DIZ"},
      {"replaced, with a draft", true, false, "FILE_ID.001"},
      {"replaced, with a draft and a FILE_ID.001", true, false, "FILE_ID.002", true},
      {"deleted", false, true, "FILE_ID.DIZ"},
  };
  for (const char* ext : {".ZIP", ".ARJ"}) {
    for (const auto& c : cases) {
      const std::string label = std::string(ext) + " " + c.what;
      Clear();
      SetDefaultExt(ext);
      const std::string archive = Make(ext, {Member("FILE_ID.DIZ", "From the archive\r\n")});
      if (c.draft) TempDir::WriteFile("FILE_ID.DIZ", "my draft\r\n");
      if (c.taken001) TempDir::WriteFile("FILE_ID.001", "kept before\r\n");
      // Another program's archive of the same name, made before the editor opens.
      TempDir::MakeDirectory("other");
      ASSERT_EQ(chdir("other"), 0);
      Make(ext, {Member("FILE_ID.DIZ", "theirs\r\n"), Member("NEWS.TXT", "news\r\n")});
      ASSERT_EQ(chdir(".."), 0);
      const std::string theirs = TempDir::ReadFile("other/" + archive);
      hooked.onKey = [&](const platform::KeyPress& key) {
        if (!(key == kF10Key)) return;
        if (c.vanish) {
          std::remove(archive.c_str());
        } else {
          std::rename(("other/" + archive).c_str(), archive.c_str());
        }
      };
      for (platform::KeyPress key : {kEnterKey, kEndKey, platform::KeyPress{'!', 0}, kF10Key, kEnterKey}) {
        hooked.Press(key);
      }
      EditArchiveDescription();
      hooked.onKey = nullptr;
      EXPECT_EQ(LastMessage(), archive + " changed while you were editing - your text is kept in " + c.kept + " - Any Key To Continue")
          << label;
      EXPECT_EQ(TempDir::ReadFile(c.kept), typed) << label;
      if (c.vanish) {
        EXPECT_FALSE(Exists(archive)) << label << ": no new archive appears";
      } else {
        EXPECT_EQ(TempDir::ReadFile(archive), theirs) << label << ": the other program's archive, untouched";
      }
      if (c.draft) {
        EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my draft\r\n") << label;
      }
      if (c.taken001) {
        EXPECT_EQ(TempDir::ReadFile("FILE_ID.001"), "kept before\r\n") << label;
      }
    }
  }
}

// With a DOS-compatible PKZIP the edit works in this directory: the check
// comes before the line runs, the draft comes back and the text is kept.
TEST_F(ArchiveChangeTest, AsADosLineTooAnArchiveChangedWhileEditingIsNotOverwritten) {
  PutOnPath("PKZIP", "echo ran > '" + scripts_ + "/pkzip-ran'; [ \"$1\" = -U ] && exec zip -q \"$2\" \"$3\"");
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "From the archive\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "my draft\r\n");
  TempDir::MakeDirectory("other");
  ASSERT_EQ(chdir("other"), 0);
  MakeZip("FILES.ZIP", {Member("FILE_ID.DIZ", "theirs\r\n")});
  ASSERT_EQ(chdir(".."), 0);
  const std::string theirs = TempDir::ReadFile("other/FILES.ZIP");
  hooked.onKey = [&](const platform::KeyPress& key) {
    if (key == kF10Key) std::rename("other/FILES.ZIP", "FILES.ZIP");
  };
  for (platform::KeyPress key : {kEnterKey, kEndKey, platform::KeyPress{'!', 0}, kF10Key, kEnterKey}) hooked.Press(key);
  EditArchiveDescription();
  hooked.onKey = nullptr;
  EXPECT_EQ(LastMessage(), "FILES.ZIP changed while you were editing - your text is kept in FILE_ID.001 - Any Key To Continue");
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.001"), Field("From the archive!") + kCrLf);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "my draft\r\n");
  EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), theirs);
  EXPECT_FALSE(Exists(scripts_ + "/pkzip-ran"));
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.001", "FILE_ID.DIZ"}));
}

// ---- read-only is read-only, for root too -----------------------------------------

TEST_F(ArchiveChangeTest, AReadOnlyArchiveOrDirectoryIsRefusedWithTheReason) {
  for (const char* ext : {".ZIP", ".ARJ"}) {
    Clear();
    SetDefaultExt(ext);
    const std::string archive = Make(ext, {Member("FILE_ID.DIZ", "From the archive\r\n")});
    const std::string before = TempDir::ReadFile(archive);
    TempDir::SetMode(archive, 0444);
    TempDir::WriteFile("FILE_ID.DIZ", "mine\r\n");
    EXPECT_FALSE(InsertIntoArchive(archive, ArchiverWay::LocalTools));
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into " + archive + ": the archive is read-only - Any Key To Continue") << ext;
    EXPECT_FALSE(DeleteFromArchive(archive, ArchiverWay::LocalTools).deleted);
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not deleted from " + archive + ": the archive is read-only - Any Key To Continue") << ext;
    hooked.Press(kEnterKey);
    EditArchiveDescription();
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into " + archive + ": the archive is read-only - Any Key To Continue") << ext;
    EXPECT_EQ(TempDir::ReadFile(archive), before) << ext;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n") << ext;

    TempDir::SetMode(archive, 0644);
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_FALSE(InsertIntoArchive(archive, ArchiverWay::LocalTools));
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not inserted into " + archive + ": this directory is read-only - Any Key To Continue") << ext;
    EXPECT_FALSE(ExtractFromArchive(archive, "FILE_ID.DIZ", ArchiverWay::LocalTools));
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not extracted from " + archive + ": this directory is read-only - Any Key To Continue") << ext;
    EXPECT_FALSE(DeleteFromArchive(archive, ArchiverWay::LocalTools).deleted);
    EXPECT_EQ(LastMessage(), "FILE_ID.DIZ not deleted from " + archive + ": this directory is read-only - Any Key To Continue") << ext;
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(TempDir::ReadFile(archive), before) << ext;
    EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "mine\r\n") << ext;
    EXPECT_EQ(AllNames(), (std::vector<std::string>{archive, "FILE_ID.DIZ"})) << ext;
  }
}

// ---- the failure names its step ------------------------------------------------------

// No room under TMPDIR for the private copy of FILE_ID.DIZ (a file-size limit
// of a few bytes, in a process of its own, makes the write fail).
TEST_F(ArchiveChangeTest, NoRoomForThePrivateCopyIsNamedAsSuch) {
  MakeZip("FILES.ZIP", {Member("README.TXT", "readme\r\n")});
  TempDir::WriteFile("FILE_ID.DIZ", "a description longer than the limit\r\n");
  TempDir::MakeDirectory("t");
  const std::string tmp = dir_->path() + "/t";
  const std::string result = scripts_ + "/shown.txt";
  ScopedEnv tmpdir("TMPDIR", tmp);
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool inserted = InsertIntoArchive("FILES.ZIP", ArchiverWay::LocalTools);
    limit.rlim_cur = hard;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ofstream out(result);
    out << (inserted ? "inserted" : "refused") << "\n" << LastMessage() << "\n";
    out.close();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream in(result);
  std::string inserted, message;
  std::getline(in, inserted);
  std::getline(in, message);
  EXPECT_EQ(inserted, "refused");
  // The names give way to the box's own words.
  EXPECT_NE(message.find(" not inserted into "), std::string::npos) << message;
  EXPECT_NE(message.find(": no room for a private copy in " + tmp.substr(0, 10)), std::string::npos) << message;
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "a description longer than the limit\r\n");
  EXPECT_TRUE(platform::NamesIn(tmp).empty());
}


// ---- a DOS line on the user's name ---------------------------------------------------

// A DOS-compatible PKZIP changes the archive under its own name: what it
// leaves missing or unconfirmed is put back from the copy kept beside it.
TEST_F(ArchiveChangeTest, ADosLineThatLosesOrSpoilsTheArchiveGetsItBack) {
  struct Case {
    const char* name;
    std::string pkzip;
    bool inserted;
    std::string message;
  };
  const Case cases[] = {
      {"deletes it and fails", "rm -f \"$2\"; exit 1", false, ""},
      {"leaves it cut and says success", "head -c 40 \"$2\" > cut.tmp; mv cut.tmp \"$2\"", false,
       "FILE_ID.DIZ not inserted into FILES.ZIP: not confirmed - archive put back - Any Key To Continue"},
      {"deletes it and says success", "rm -f \"$2\"", false,
       "FILE_ID.DIZ not inserted into FILES.ZIP: not confirmed - archive put back - Any Key To Continue"},
      {"does it right", "[ \"$1\" = -U ] && exec zip -q \"$2\" \"$3\"", true,
       "FILE_ID.DIZ inserted into FILES.ZIP - Any Key To Continue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    PutOnPath("PKZIP", c.pkzip);
    MakeZip("FILES.ZIP", {Member("README.TXT", "readme\r\n"), Member("FILE_ID.DIZ", "old\r\n")});
    const std::string before = TempDir::ReadFile("FILES.ZIP");
    TempDir::WriteFile("FILE_ID.DIZ", "the new description\r\n");
    if (c.inserted) hooked.Press(kEnterKey);
    EXPECT_EQ(InsertIntoArchive("FILES.ZIP", ArchiverWay::DosLine), c.inserted);
    if (!c.message.empty()) {
      EXPECT_EQ(LastMessage(), c.message);
    }
    if (c.inserted) {
      EXPECT_NE(TempDir::ReadFile("FILES.ZIP"), before);
      EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP"}));
    } else {
      EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), before);
      EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the new description\r\n");
      EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"})) << "the copy goes too";
    }
  }
}

// The program killed while the DOS line runs: the line ends with it (its
// whole group), and the next start puts the archive back from the copy.
TEST_F(ArchiveChangeTest, ADosLineCutShortByAKillLeavesTheArchiveForTheNextStart) {
  const std::string marker = scripts_ + "/deleted";
  PutOnPath("PKZIP", "rm -f \"$2\"; echo $$ > '" + marker + ".new'; mv '" + marker + ".new' '" + marker +
                         "'; sleep 30; exec zip -q \"$2\" \"$3\"");
  MakeZip("FILES.ZIP", {Member("README.TXT", "readme\r\n"), Member("FILE_ID.DIZ", "old\r\n")});
  const std::string before = TempDir::ReadFile("FILES.ZIP");
  TempDir::WriteFile("FILE_ID.DIZ", "the new description\r\n");
  const pid_t program = fork();
  if (program == 0) {
    InsertIntoArchive("FILES.ZIP", ArchiverWay::DosLine);
    _exit(0);
  }
  ASSERT_GT(program, 0);
  for (int i = 0; i < 1000 && !Exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(marker);
  int pkzip = 0;
  in >> pkzip;
  ASSERT_GT(pkzip, 0);
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  WaitGone(pkzip);
  std::ifstream stat("/proc/" + std::to_string(pkzip) + "/stat");
  std::string skip, state;
  stat >> skip >> skip >> state;
  EXPECT_TRUE(state.empty() || state == "Z") << "the line does not outlive the program";
  EXPECT_FALSE(Exists("FILES.ZIP"));
  NextStart();
  EXPECT_EQ(TempDir::ReadFile("FILES.ZIP"), before);
  EXPECT_EQ(TempDir::ReadFile("FILE_ID.DIZ"), "the new description\r\n");
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{"FILES.ZIP", "FILE_ID.DIZ"}));
}

}  // namespace
}  // namespace blurby::test
