/*
 * Checks two ways of matching a file name against a DOS-style pattern: expanding both to
 * twelve-character 8.3 forms and comparing those, and matching names of any length by their last
 * extension. Tables pin the expansion and each matcher separately. A final test feeds random short
 * names to both matchers and requires the same answer, so the two sets of rules cannot drift apart
 * unnoticed where they overlap.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace blurby::platform {
namespace {

std::string Form(const char* text) { return ExpandName83(text); }
// Fields shorter than their width are padded with NUL, not spaces. The count constructor is needed
// because a string literal made into a std::string would end at its first NUL.
std::string Nul(int n) { return std::string(static_cast<std::size_t>(n), '\0'); }

TEST(ExpandName83Test, FillsBaseAndExtensionByTheRules) {
  struct Case {
    const char* text;
    std::string form;
  };
  // The base has eight places and the extension three. A '*' fills the rest of its own field only:
  // "FI*.Z*" becomes FI and six '*', the dot, then Z and two '*'. In "A.B.C" the second dot ends
  // the extension, so C is dropped.
  const Case cases[] = {
      {"FILE_ID.DIZ", "FILE_ID" + Nul(1) + ".DIZ"},
      {"A.ZIP", "A" + Nul(7) + ".ZIP"},
      {"*.ZIP", "********.ZIP"},
      {"*.*", "********.***"},
      {"*", "********." + Nul(3)},
      {"FI*.Z*", "FI******.Z**"},
      {"A*B.TXT", "A*******.TXT"},           // text after '*' in a field is skipped
      {"LONGARCHIVE.ZIP", "LONGARCH.ZIP"},   // a full field skips to the dot
      {"ABCDEFGH.TXTX", "ABCDEFGH.TXT"},
      {".ZIP", "********.ZIP"},              // a leading dot makes the base all '*'
      {"README", "README" + Nul(2) + "." + Nul(3)},
      {"", Nul(8) + "." + Nul(3)},
      {"A.B.C", "A" + Nul(7) + ".B" + Nul(2)},
      {"??.?", "??" + Nul(6) + ".?" + Nul(2)},
  };
  for (const Case& c : cases) EXPECT_EQ(Form(c.text), c.form) << c.text;
}

TEST(MatchName83Test, ComparesTheTwelveCharacterForms) {
  struct Case {
    const char* pattern;
    const char* name;
    bool exact;   // result with exact letter case
    bool ignore;  // result ignoring letter case
  };
  // A '*' place also takes NUL padding, so "*.*" matches README with its two NULs in the base and
  // three in the extension. In "?.ZIP" the '?' takes the A of A.ZIP, and the seven NULs after it
  // equal those of the name.
  const Case cases[] = {
      {"*.*", "README", true, true},
      {"*.*", "A.ZIP", true, true},
      {"*.ZIP", "FILES.ZIP", true, true},
      {"*.ZIP", "files.zip", false, true},
      {"*.ZIP", "FILES.ARJ", false, false},
      {"*.ZIP", "ZIP", false, false},
      {"*", "README", true, true},
      {"*", "README.TXT", false, false},      // '*' alone takes names without extension
      {"?.ZIP", "A.ZIP", true, true},
      {"?.ZIP", ".ZIP", false, false},        // the leading dot gives eight '*', not one character
      {"??.ZIP", "A.ZIP", false, false},      // '?' does not match NUL
      {"FILE_ID.DIZ", "FILE_ID.DIZ", true, true},
      {"FILE_ID.DIZ", "file_id.diz", false, true},
      {"FILE_ID.DIZ", "FILE_ID.DI", false, false},
      {"LONGARCH.ZIP", "LONGARCHIVE.ZIP", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchName83(c.pattern, c.name, LetterCase::Exact), c.exact) << c.pattern << " " << c.name;
    EXPECT_EQ(MatchName83(c.pattern, c.name, LetterCase::Ignore), c.ignore) << c.pattern << " " << c.name;
  }
}

TEST(MatchFileNameTest, LongNamesAreMatchedByTheirLastExtension) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Letter case is ignored here, and neither field is cut: "data.zipx" keeps its fourth extension
  // letter and fails "*.ZIP". "my.backup.zip" splits at its last dot into "my.backup" and "zip",
  // while "old.zip.bak" has the extension "bak".
  const Case cases[] = {
      {"*.ZIP", "files.zip", true},
      {"*.ZIP", "my.backup.zip", true},
      {"*.ZIP", "long archive name.ZIP", true},
      {"*.ZIP", "data.zipx", false},
      {"*.ZIP", "old.zip.bak", false},
      {"*.ZIP", ".zip", true},
      {"*.ZIP", ".hidden.zip", true},
      {"*.ZIP", "zip", false},
      {"*.*", "Makefile", true},
      {"*.*", "a.b.c", true},
      {"*", "Makefile", true},
      {"*", "a.txt", false},
      {"FILE_ID.DIZ", "file_id.diz", true},
      {"FILE_ID.DIZ", "file_id.diz.old", false},
      {"readme-first.txt", "README-FIRST.TXT", true},
      {"readme-first.txt", "readme-firsx.txt", false},  // no 8-character cut
      {"?.ZIP", "ab.zip", false},
      {"A*.Z?P", "archive.zap", true},
      {".ZIP", "x.zip", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchFileName(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// On names and patterns that fit 8.3, the long-name matcher must agree with the
// 12-character forms (ignoring case).
TEST(MatchFileNameTest, AgreesWithTwelveCharacterFormsOnShortNames) {
  // The fixed seed repeats the same sequence on each run with the same library, so a failing pair
  // can be reproduced.
  std::mt19937 random(1234);
  // Few letters, in both cases, make matches and near misses frequent; a wide alphabet would yield
  // almost nothing but mismatches.
  const std::string nameChars = "ABab_1";
  const std::string patternChars = "ABab_1?*";
  auto field = [&](const std::string& alphabet, int maxLength) {
    std::string s;
    const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
    for (int i = 0; i < length; ++i) {
      s += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    return s;
  };
  auto compose = [&](const std::string& alphabet) {
    std::string base = field(alphabet, 8);
    // An empty base becomes "A", so no generated text starts with a dot. A leading dot has its own
    // rule, checked in the tables.
    if (base.empty()) base = alphabet.substr(0, 1);
    const std::string ext = field(alphabet, 3);
    // An empty extension still gets a dot about half the time, so both "AB" and "AB." are tried.
    const bool dot = !ext.empty() || std::uniform_int_distribution<int>(0, 1)(random) == 1;
    return dot ? base + "." + ext : base;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string pattern = compose(patternChars);
    const std::string name = compose(nameChars);
    ASSERT_EQ(MatchFileName(pattern, name), MatchName83(pattern, name, LetterCase::Ignore))
        << "pattern " << pattern << " name " << name;
  }
}

}  // namespace
}  // namespace blurby::platform
