// Many archives on several threads come back in the order asked, the same
// as one thread gives them, with the slow ones (a child program each) mixed
// in.
#include "batch/survey_pool.h"

#include <gtest/gtest.h>

#include "archives/archive_bytes.h"
#include "batch/script_run.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_THREAD__)
// libarchive turns DOS times into time_t through the C library, whose time
// zone state is guarded by the library's own lock, which ThreadSanitizer
// cannot see (the C library is not instrumented).
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\n"; }
#endif

namespace blurby {
namespace {

using test::TempDir;

class SurveyPoolTest : public test::TempDirTest {};

std::vector<std::string> Surveyed(const std::vector<AreaEntry>& entries, unsigned threads) {
  std::vector<std::string> seen;
  const std::string scratch = TempDir::Exists("scratch") ? "scratch" : "";
  SurveyInOrder(
      entries, threads, scratch,
      [&](ArchiveSurvey&& survey) {
        std::string text = survey.name + ":";
        for (const std::string& line : survey.lines) text += line + "|";
        for (const Shortfall s : survey.shortfalls) text += ShortfallText(s);
        seen.push_back(text);
      },
      nullptr);
  return seen;
}

TEST_F(SurveyPoolTest, ResultsComeInNameOrder) {
  TempDir::MakeDirectory("area");
  TempDir::MakeDirectory("scratch");
  const bool arj = test::HaveTool("arj");
  for (int i = 0; i < 60; ++i) {
    char name[32];
    const std::string text = "Archive " + std::to_string(i) + "\r\n";
    if (arj && i % 5 == 0) {
      TempDir::WriteFile("FILE_ID.DIZ", text);
      std::snprintf(name, sizeof name, "area/a%02d.arj", i);
      ASSERT_EQ(test::Shell(std::string("arj a -y ") + name + " FILE_ID.DIZ"), 0);
    } else if (i % 7 == 0) {
      std::snprintf(name, sizeof name, "area/a%02d.zip", i);
      TempDir::WriteFile(name, "damaged");
    } else {
      std::snprintf(name, sizeof name, "area/a%02d.lzh", i);
      TempDir::WriteFile(name, test::LzhArchive({{"FILE_ID.DIZ", text, 0, 0}}, i % 3));
    }
  }
  const AreaScan scan = ScanArea("area");
  ASSERT_EQ(scan.entries.size(), 60u);
  const std::vector<std::string> alone = Surveyed(scan.entries, 1);
  ASSERT_EQ(alone.size(), 60u);
  EXPECT_EQ(alone[1], "a01.lzh:Archive 1|");
  EXPECT_EQ(Surveyed(scan.entries, 8), alone);
  EXPECT_EQ(test::Shell("ls -A scratch | grep -q ."), 1) << "a reader's directory was left";
}

}  // namespace
}  // namespace blurby
