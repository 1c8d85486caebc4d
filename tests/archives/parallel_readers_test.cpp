// Two readers, each its own archive, walking at once in two threads: each
// lists its archive whole and as one thread alone lists it. The same test is
// built with ThreadSanitizer as blurby_tsan_tests, which fails on any data
// race between them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_entries.h"
#include "archives/archive_reader.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::PlainMember;
using test::TempDir;

std::vector<PlainMember> Numbered(const std::string& stem, int count) {
  std::vector<PlainMember> members;
  for (int i = 0; i < count; ++i) {
    members.push_back({stem + std::to_string(i) + ".TXT", std::string(static_cast<std::size_t>(i % 97), 'x'),
                       test::DosDate(1990 + i % 30, 1 + i % 12, 1 + i % 28)});
  }
  return members;
}

// Every member's line: name, size, date, CRC.
std::vector<std::string> Listing(ArchiveReader& reader, const std::string& archive, ListingEnd& end) {
  std::vector<std::string> lines;
  const ArchiveListing listing = ListArchiveEntries(reader, archive);
  end = listing.result.end;
  for (const ArchiveEntry& entry : listing.entries) {
    lines.push_back(entry.StoredName + " " + std::to_string(entry.FileSize) + " " + entry.FileDate + " " +
                    std::to_string(entry.Crc));
  }
  return lines;
}

class ParallelReadersTest : public test::TempDirTest {};

TEST_F(ParallelReadersTest, TwoArchivesWalkedAtOnceInTwoThreads) {
  constexpr int kMembers = 1500;
  constexpr int kRounds = 6;
  // A self-extractor's stub before the ZIP sends its reader to the central
  // directory; the LZH is read in runs of headers.
  TempDir::WriteFile("ONE.ZIP", std::string(300, 'M') + test::ZipArchive(Numbered("Z", kMembers)));
  TempDir::WriteFile("TWO.LZH", test::LzhArchive(Numbered("L", kMembers), 2));

  ListingEnd end = ListingEnd::Unreadable;
  ArchiveReader alone;
  const std::vector<std::string> zip = Listing(alone, "ONE.ZIP", end);
  ASSERT_EQ(end, ListingEnd::Complete);
  const std::vector<std::string> lzh = Listing(alone, "TWO.LZH", end);
  ASSERT_EQ(end, ListingEnd::Complete);
  ASSERT_EQ(zip.size(), static_cast<std::size_t>(kMembers));
  ASSERT_EQ(lzh.size(), static_cast<std::size_t>(kMembers));
  EXPECT_EQ(zip.front().substr(0, 6), "Z0.TXT");
  EXPECT_EQ(lzh.back().substr(0, 9), "L1499.TXT");

  struct Result {
    std::vector<std::vector<std::string>> listings;
    std::vector<ListingEnd> ends;
  };
  const auto walk = [&](const std::string& archive, Result& result) {
    ArchiveReader reader;  // one reader for every round, as a long-lived caller keeps it
    for (int round = 0; round < kRounds; ++round) {
      ListingEnd ended = ListingEnd::Unreadable;
      result.listings.push_back(Listing(reader, archive, ended));
      result.ends.push_back(ended);
    }
  };
  Result first;
  Result second;
  std::thread one(walk, "ONE.ZIP", std::ref(first));
  std::thread two(walk, "TWO.LZH", std::ref(second));
  one.join();
  two.join();
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(first.ends[static_cast<std::size_t>(round)], ListingEnd::Complete) << round;
    EXPECT_EQ(second.ends[static_cast<std::size_t>(round)], ListingEnd::Complete) << round;
    EXPECT_EQ(first.listings[static_cast<std::size_t>(round)], zip) << round;
    EXPECT_EQ(second.listings[static_cast<std::size_t>(round)], lzh) << round;
  }
}

}  // namespace
}  // namespace blurby
