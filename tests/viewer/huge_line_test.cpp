// A text file of one 50 MB line without a carriage return: the viewer stops
// with code 14 once its text memory is used up, its caller shows the error
// box, and the process never holds much more than that text memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/file_error.h"
#include "services/text_memory.h"
#include "services/text_screen.h"
#include "shell/main_frame.h"
#include "shell/status_line.h"
#include "support/archive_workspace.h"
#include "support/shown_messages.h"
#include "viewer/text_viewer.h"
#include "viewer/view_file_in_archive.h"

namespace blurby::test {
namespace {

constexpr std::size_t kLineBytes = 50u * 1024 * 1024;

// Written in pieces so that the test itself never holds the line. Form feeds
// (which do not end a line) and tabs are mixed in.
void WriteHugeLine(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string piece;
  for (int i = 0; i < 1024; ++i) piece += (i % 80 == 79) ? '\f' : (i % 50 == 0 ? '\t' : 'x');
  for (std::size_t written = 0; written < kLineBytes; written += piece.size())
    ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), file), piece.size());
  ASSERT_EQ(std::fclose(file), 0);
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine: every buffer the
// growing line outgrew stays resident.
constexpr long kAllowedGrowthKilobytes = 96 * 1024;
#else
// The text memory (16 MiB) and one reallocation of the growing line.
constexpr long kAllowedGrowthKilobytes = 48 * 1024;
#endif
static_assert(kTextMemoryBytes <= 16 * 1024 * 1024, "the allowance above assumes 16 MiB");

class HugeLineTest : public ArchiveWorkspace {};

TEST_F(HugeLineTest, ViewingStopsWithCode14WithoutHoldingTheFile) {
  WriteHugeLine("HUGE.TXT");
  // The viewing runs in a child process of its own, whose peak resident size
  // then tells what the viewing added.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    const long before = PeakResidentKilobytes();
    MoveCursor(8, 5);
    ViewFile("HUGE.TXT", 70, 14, kViewerAttr);
    long report[3] = {LastFileError(), PeakResidentKilobytes() - before, FreeTextMemory()};
    const bool sent = write(pipeEnds[1], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(sent ? 0 : 1);
  }
  close(pipeEnds[1]);
  long report[3] = {0, 0, 0};
  const ssize_t got = read(pipeEnds[0], report, sizeof report);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
  EXPECT_EQ(report[0], file_error::kOutOfTextMemory);
  EXPECT_LT(report[1], kAllowedGrowthKilobytes) << "peak resident growth in KiB";
  RecordProperty("PeakGrowthKiB", std::to_string(report[1]));
  EXPECT_EQ(report[2], kTextMemoryBytes) << "all text memory given back";
}

TEST_F(HugeLineTest, ViewFileInZipShowsTheErrorBoxAndLeavesNothingBehind) {
  RequireTool("zip");
  RequireTool("unzip");
  if (IsSkipped()) return;
  TempDir::MakeDirectory("src");
  WriteHugeLine("src/HUGE.TXT");
  ASSERT_EQ(std::system("cd src && zip -q ../FILES.ZIP HUGE.TXT && cd .. && rm -r src"), 0);
  DrawMainFrame();
  StatusLine("");
  const platform::VideoMemory before = platform::Video();
  harness.Keys({keys::Enter, keys::Enter});  // the archive, then its member
  ViewFileInArchive();
  EXPECT_EQ(ShownMessages(harness.console()),
            std::vector<std::string>{"Undetermined DOS Error - Halting Action"});
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"FILES.ZIP"}) << "the extracted copy is removed";
  EXPECT_EQ(FreeTextMemory(), kTextMemoryBytes);
  EXPECT_EQ(platform::Video().cells, before.cells);
}

}  // namespace
}  // namespace blurby::test
