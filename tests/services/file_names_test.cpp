/*
 * Exercises wildcard counting, listing, finding and deleting on real files in a temporary
 * directory, and sorting on lists in memory. Listing takes two steps: CountFiles gives the number
 * that sizes the list, then ReadFileNames fills it from item 1, as item 0 holds the pattern.
 * SortStrings can then order that same range without moving the pattern. CountFiles, ReadFileNames
 * and DeleteFile leave their outcome in a register read through LastFileError, so the tests look
 * at it straight after the call.
 */
#include "services/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "services/delete_file.h"
#include "services/file_error.h"
#include "services/sort_strings.h"
#include "support/temp_dir.h"

namespace blurby {
namespace {

using test::TempDir;
using FileNamesTest = test::TempDirTest;

// A directory as the picker meets it: archives of both types, a hidden one, a
// read-only one, a long name, and things that must not count.
void MakeArchiveDirectory() {
  TempDir::WriteFile("files.zip", "");
  TempDir::WriteFile("A.ZIP", "");
  TempDir::WriteFile(".hidden.zip", "");
  TempDir::WriteFile("ro.zip", "");
  TempDir::SetMode("ro.zip", 0444);
  TempDir::WriteFile("a-very-long-archive-name.zip", "");
  TempDir::WriteFile("docs.arj", "");
  // Must not match *.ZIP, which would happen if only the first three letters of the extension were
  // compared. It does count for *.*.
  TempDir::WriteFile("notes.zipx", "");
  // A directory whose name fits the pattern, to show that the type of the entry matters too.
  TempDir::MakeDirectory("folder.zip");
}

TEST_F(FileNamesTest, CountFilesCountsHiddenAndReadOnlyFilesButNoDirectories) {
  MakeArchiveDirectory();
  struct Case {
    std::string pattern;
    int count;
    int code;
  };
  // Matching ignores case, and *.* gives 7: five zip files, docs.arj and notes.zipx. A count of 0
  // is ambiguous by itself: no match leaves code 0, a refused pattern 64 and a missing folder 76.
  const Case cases[] = {
      {"*.ZIP", 5, 0},
      {"*.zip", 5, 0},
      {"*.ARJ", 1, 0},
      {"*.LZH", 0, 0},
      {"*.*", 7, 0},
      {"", 0, 64},
      {std::string(61, '*') + ".ZIP", 0, 64},  // 65 characters
      {"nodir/*.ZIP", 0, 76},
  };
  for (const Case& c : cases) {
    // Seeded with a code that no case expects, so a call that leaves the register alone is
    // noticed, even where success should write 0.
    SetLastFileError(99);
    EXPECT_EQ(CountFiles(c.pattern), c.count) << c.pattern;
    EXPECT_EQ(LastFileError(), c.code) << c.pattern;
  }
}

TEST_F(FileNamesTest, ReadFileNamesFillsTwelveCharacterFieldsAndKeepsRealNames) {
  MakeArchiveDirectory();
  const int count = CountFiles("*.ZIP");
  ASSERT_EQ(count, 5);
  std::vector<FileNameItem> list = MakeNameList("*.ZIP", count);
  // Five matches plus item 0 for the pattern.
  ASSERT_EQ(list.size(), 6u);
  ReadFileNames(list);
  EXPECT_EQ(LastFileError(), 0);
  EXPECT_EQ(list[0].field, "*.ZIP");
  // Keyed by real name because the order in which a directory lists its files is not fixed.
  std::map<std::string, std::string> fieldOf;
  for (int k = 1; k <= count; ++k) {
    EXPECT_EQ(list[k].field.size(), kNameFieldWidth);
    fieldOf[list[k].realName] = list[k].field;
  }
  // Short names are padded with blanks to 12 characters. The long one keeps its first 6 and last 5
  // around a tilde: "a-very", "~", "e.zip".
  const std::map<std::string, std::string> expected = {
      {"files.zip", "files.zip   "},
      {"A.ZIP", "A.ZIP       "},
      {".hidden.zip", ".hidden.zip "},
      {"ro.zip", "ro.zip      "},
      {"a-very-long-archive-name.zip", "a-very~e.zip"},
  };
  EXPECT_EQ(fieldOf, expected);
}

TEST_F(FileNamesTest, ReadFileNamesNeverWritesPastTheList) {
  MakeArchiveDirectory();
  std::vector<FileNameItem> list = MakeNameList("*.ZIP", 2);  // fewer than match
  ReadFileNames(list);
  ASSERT_EQ(list.size(), 3u);
  // Which two of the five names arrive depends on the directory order, so the test asks only that
  // both items were filled.
  EXPECT_NE(list[1].realName, "");
  EXPECT_NE(list[2].realName, "");

  // A short item ends the reading; longer items keep what lies past 12.
  std::vector<FileNameItem> uneven = MakeNameList("A.ZIP", 2);
  // 16 characters: the first 12 are overwritten with the padded name and the last four stay.
  uneven[1].field = "XXXXXXXXXXXXXXXX";
  uneven[2].field = "short";
  ReadFileNames(uneven);
  EXPECT_EQ(uneven[1].field, "A.ZIP       XXXX");
  EXPECT_EQ(uneven[1].realName, "A.ZIP");

  std::vector<FileNameItem> stopped = MakeNameList("*.ZIP", 2);
  // Too short for a 12-character name, so reading stops at this first item and the second one
  // stays blank, although more files match.
  stopped[1].field = "short";
  ReadFileNames(stopped);
  EXPECT_EQ(stopped[1].field, "short");
  EXPECT_EQ(stopped[2].field, std::string(12, ' '));
  EXPECT_EQ(stopped[2].realName, "");
}

TEST_F(FileNamesTest, FileFoundSeesFilesAndWildcardsButNotDirectories) {
  TempDir::WriteFile("file_id.diz", "x");
  TempDir::WriteFile(".secret.txt", "x");
  TempDir::MakeDirectory("docs.arc");
  // Only the first 79 characters of a name are looked at: with "tail" added it is still found,
  // while 78 of them name a file that does not exist.
  const std::string name79(79, 'q');
  TempDir::WriteFile(name79, "x");
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {
      {"FILE_ID.DIZ", true}, {"file_id.diz", true},  {"*.DIZ", true},      {"FILE_ID.DI?", true},
      {"FILE_ID.TXT", false}, {"docs.arc", false},   {"*.ARC", false},     {"*.TXT", true},
      {"", false},           {name79 + "tail", true}, {name79.substr(1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileFound(c.name), c.found) << c.name;
}

TEST_F(FileNamesTest, DeleteFileRemovesAnyCaseAndLeavesFailuresInTheRegister) {
  TempDir::WriteFile("file_id.diz", "x");
  TempDir::WriteFile("locked.diz", "x");
  TempDir::SetMode("locked.diz", 0444);
  TempDir::MakeDirectory("dir.diz");
  struct Case {
    std::string name;
    int code;
  };
  // The order matters: the first case deletes the file, so the same name then gives 53, not found.
  // Code 75 covers both the read-only file and the directory.
  const Case cases[] = {
      {"FILE_ID.DIZ", 0},   {"FILE_ID.DIZ", 53}, {"LOCKED.DIZ", 75}, {"dir.diz", 75},
      {"nodir/x.diz", 76},  {"", 64},            {std::string(65, 'x'), 64},
  };
  for (const Case& c : cases) {
    SetLastFileError(99);
    DeleteFile(c.name);
    EXPECT_EQ(LastFileError(), c.code) << c.name;
  }
  EXPECT_FALSE(TempDir::Exists("file_id.diz"));
  EXPECT_TRUE(TempDir::Exists("locked.diz"));
  EXPECT_TRUE(TempDir::Exists("dir.diz"));
}

// ---- SortStrings ----------------------------------------------------------

bool ByUnsignedBytes(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put bytes above 127 before the letters; the casts give
  // the same order on every platform.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

std::vector<std::string> RandomTexts(std::mt19937& random, int count) {
  // Few distinct characters make shared prefixes, equal texts and prefixes of
  // each other common; bytes above 127 must sort after ASCII.
  const std::string alphabet = std::string("AB a") + "\x80\xe9\xff";
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    // Length 0 is included, so empty texts take part in the sort.
    const int length = std::uniform_int_distribution<int>(0, 6)(random);
    std::string s;
    for (int j = 0; j < length; ++j) {
      s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    texts.push_back(s);
  }
  return texts;
}

TEST(SortStringsTest, AgreesWithAReferenceSortOnRandomInput) {
  // A fixed seed repeats the same lists on each run, so a failing round can be reproduced.
  std::mt19937 random(42);
  for (int round = 0; round < 400; ++round) {
    const int count = std::uniform_int_distribution<int>(0, 120)(random);
    const bool descending = round % 2 == 1;
    // Two items more than the range holds, one before it and one after it. Comparing the whole
    // list then shows whether the sort touched either.
    std::vector<std::string> list = RandomTexts(random, count + 2);
    std::vector<std::string> expected = list;
    // Sort items 1..count; item 0 and the last one are not in the range.
    auto first = expected.begin() + 1;
    std::sort(first, first + count, ByUnsignedBytes);
    // Reversing is a valid descending reference because texts that compare equal are identical
    // here.
    if (descending) std::reverse(first, first + count);
    SortStrings(list, 1, count, descending);
    ASSERT_EQ(list, expected) << "round " << round;
  }
}

TEST(SortStringsTest, OrdersPrefixesFirstAndBytesAsUnsigned) {
  std::vector<std::string> list = {"ZIP", "\xe9t\xe9", "A", "", "AB", "Z", "a", "AA"};
  SortStrings(list, 0, static_cast<int>(list.size()), false);
  // A text comes before the longer ones it begins, upper case comes before lower case, and the
  // byte E9 comes after every ASCII letter.
  EXPECT_EQ(list, (std::vector<std::string>{"", "A", "AA", "AB", "Z", "ZIP", "a", "\xe9t\xe9"}));
}

TEST(SortStringsTest, OddRangesChangeNothingOutsideTheList) {
  const std::vector<std::string> original = {"c", "b", "a"};
  std::vector<std::string> list = original;
  // The first four calls must do nothing: no items, a negative count, a start just past the end
  // and a start before the list.
  SortStrings(list, 0, 0, false);
  SortStrings(list, 0, -5, false);
  SortStrings(list, 3, 2, false);
  SortStrings(list, -1, 2, false);
  EXPECT_EQ(list, original);
  SortStrings(list, 1, 100, false);  // clipped to the list's end
  EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b"}));
}

TEST(SortStringsTest, NameItemsMoveWholeWithTheirRealNames) {
  // The two backup items have equal fields but different real names, so sorting the fields alone
  // could not decide their order.
  std::vector<FileNameItem> list = {
      {"*.ZIP", ""},
      {"zeta.zip    ", "zeta.zip"},
      {"backup-2024-", "backup-2024-02.zip"},
      {"a-very-long-", "a-very-long-name.zip"},
      {"backup-2024-", "backup-2024-01.zip"},
      {"B.ZIP       ", "B.ZIP"},
  };
  // Starts at item 1 to leave the pattern in its place.
  SortStrings(list, 1, 5, false);
  EXPECT_EQ(list[0].field, "*.ZIP");
  EXPECT_EQ(list[1].realName, "B.ZIP");
  EXPECT_EQ(list[2].realName, "a-very-long-name.zip");
  EXPECT_EQ(list[3].realName, "backup-2024-01.zip");  // equal fields: by real name
  EXPECT_EQ(list[4].realName, "backup-2024-02.zip");
  EXPECT_EQ(list[5].realName, "zeta.zip");
  SortStrings(list, 1, 5, true);
  EXPECT_EQ(list[1].realName, "zeta.zip");
  // Descending order turns the tie-break round as well, so 02 now comes before 01.
  EXPECT_EQ(list[2].realName, "backup-2024-02.zip");
  for (const FileNameItem& item : list) {
    // Skips the pattern item, which has no real name. For the others, equal first characters show
    // that field and real name moved together.
    if (!item.realName.empty()) {
      EXPECT_EQ(item.field.substr(0, 5), item.realName.substr(0, 5));
    }
  }
}

}  // namespace
}  // namespace blurby
