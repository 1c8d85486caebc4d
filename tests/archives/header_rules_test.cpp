// The per-format header rules over one window, without any file.
#include "archives/header_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "archives/archive_bytes.h"
#include "platform/calendar.h"

namespace blurby {
namespace {

using test::PutLe16;
using test::PutLe32;

// A window of `size` zero bytes with fields written into it.
class WindowBytes {
 public:
  // The size stays what it is here as long as each field lies inside it: Byte does not check its
  // offset, and the replace calls can lengthen the string when a field crosses the end.
  explicit WindowBytes(std::size_t size = 128) : bytes_(size, '\0') {}
  // Each setter returns the object itself, so a table row can build its header in one expression;
  // the row then keeps a copy of it, not a reference to the temporary.
  WindowBytes& Byte(std::size_t at, int value) {
    bytes_[at] = static_cast<char>(value);
    return *this;
  }
  // Goes through PutLe16, so the low byte comes first: 0x0140 at 0 stores 0x40, then 0x01.
  WindowBytes& Word(std::size_t at, std::uint32_t value) {
    std::string v;
    PutLe16(v, value);
    bytes_.replace(at, 2, v);
    return *this;
  }
  WindowBytes& Long(std::size_t at, std::uint32_t value) {
    std::string v;
    PutLe32(v, value);
    bytes_.replace(at, 4, v);
    return *this;
  }
  // Writes no NUL of its own. A shorter name is ended by the zero bytes around it, while a
  // 13-character text fills an ARC or ZOO name field and leaves it without one.
  WindowBytes& Text(std::size_t at, std::string_view text) {
    bytes_.replace(at, text.size(), text);
    return *this;
  }
  // The sum of an LZH level 0 or 1 header, over the bytes its size covers.
  WindowBytes& LzhSum() {
    // Call it last: it reads the header size from byte 0 and sums the bytes that size covers, so a
    // field changed afterwards would no longer match the sum.
    test::SetLzhChecksum(bytes_);
    return *this;
  }
  HeaderWindow Window() const { return HeaderWindow::From(bytes_); }

 private:
  std::string bytes_;
};

// An ARC header with its marker, the method at 1, the name at 2 and the packed size at 15. Method
// 1 makes the header 25 bytes long, the other member methods used here 29, because it has no
// original size at 25.
WindowBytes Arc(int method, std::uint32_t packed) {
  WindowBytes w;
  w.Byte(0, 26).Byte(1, method).Text(2, "A.TXT").Long(15, packed);
  return w;
}
// The header size leaves out the size byte and the sum, so 30 means 32 bytes in all. Byte 20 stays
// 0, which is level 0; rows for other levels set it and rewrite bytes 0 and 1. The sum is not
// filled in.
WindowBytes Lzh(int headerSize, std::uint32_t packed) {
  WindowBytes w;
  w.Byte(0, headerSize).Text(2, "-lh0-").Long(7, packed);
  return w;
}
// A ZIP local header of 30 fixed bytes. The name starts at 30 and the extra field right after it,
// so with a name of 1 byte the extra field starts at 31.
WindowBytes Zip(std::uint32_t nameLength, std::uint32_t extraLength, std::uint32_t packed) {
  WindowBytes w;
  w.Text(0, "PK\x03\x04").Word(26, nameLength).Word(28, extraLength).Long(18, packed);
  return w;
}
// An ARJ header whose basic part starts at 4 and whose first header size is 30, so the name starts
// at 34. The value at 16 is a packed size for a member but a time for the main header, file type
// 2.
WindowBytes Arj(std::uint32_t basicSize, int fileType, std::uint32_t at16) {
  WindowBytes w;
  w.Byte(0, 96).Byte(1, 234).Word(2, basicSize).Byte(4, 30).Byte(10, fileType).Long(16, at16);
  return w;
}

struct StepCase {
  const char* what;
  ArchiveType type;
  WindowBytes header;
  // The header's own offset in the archive. ZOO rows give a value other than 0 to show that its
  // next offset is absolute and not added to this one.
  std::int64_t current;
  std::int64_t next;
};

TEST(HeaderRules, StepToTheNextHeader) {
  // Header and packed data are added to the current offset. An ARJ header takes 4 bytes, the basic
  // size, a 4-byte CRC and a 2-byte 0, so a basic size of 40 gives 50, and the member at 52 leads
  // to 52 + 46 + 10 + 7 = 115. The sizes above 2 GiB would step backwards if they were read as
  // signed 32-bit values.
  const StepCase cases[] = {
      {"ARC method 2", ArchiveType::ArcPak, Arc(2, 1000), 0, 1029},
      {"ARC method 1, short header", ArchiveType::ArcPak, Arc(1, 1000), 0, 1025},
      {"LZH level 0", ArchiveType::Lzh, Lzh(30, 500), 0, 532},
      {"LZH level 2: 16-bit length, no +2", ArchiveType::Lzh,
       Lzh(0, 500).Word(0, 0x0140).Byte(20, 2), 0, 0x0140 + 500},
      {"ZIP", ArchiveType::Zip, Zip(8, 0, 100), 0, 138},
      {"ZIP, name of 300 bytes uses the full length", ArchiveType::Zip, Zip(300, 4, 10), 50,
       50 + 30 + 300 + 4 + 10},
      {"ARJ main header with 0 at 16", ArchiveType::Arj, Arj(40, 2, 0), 0, 50},
      {"ARJ main header: the time at 16 is no size", ArchiveType::Arj, Arj(40, 2, 0x6B29D251),
       0, 50},
      {"ARJ member", ArchiveType::Arj, Arj(46, 0, 7), 52, 52 + 46 + 10 + 7},
      {"ARJ directory", ArchiveType::Arj, Arj(46, 3, 0), 52, 52 + 56},
      {"ZOO: absolute", ArchiveType::Zoo, WindowBytes().Long(6, 4242), 100, 4242},
      {"ZIP packed sizes are unsigned: 4 GiB - 256 goes forward", ArchiveType::Zip,
       Zip(1, 0, 0xFFFFFF00u), 0, 31 + 0xFFFFFF00ll},
      {"ARC packed size of 3 GiB", ArchiveType::ArcPak, Arc(2, 0xC0000000u), 0, 29 + 0xC0000000ll},
      {"LZH packed size of 3 GiB", ArchiveType::Lzh, Lzh(30, 0xC0000000u), 0, 32 + 0xC0000000ll},
      {"ARJ packed size of 3 GiB", ArchiveType::Arj, Arj(46, 0, 0xC0000000u), 0,
       46 + 10 + 0xC0000000ll},
      {"ZOO next offset past 2 GiB", ArchiveType::Zoo, WindowBytes().Long(6, 0x80000010u), 100,
       0x80000010ll},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(NextHeaderOffset(c.type, c.header.Window(), c.current), c.next) << c.what;
  }
}

// The walk asks a header's length, next offset, sizes and whether a ZIP
// header lacks its sizes all at once: each answer is the one its own rule
// gives.
TEST(HeaderRules, OneLayoutAgreesWithEachRule) {
  // In the Zip64 row the 1-byte name puts the extra block at 31, its original size 70 at 35 and
  // its packed size 60 at 43, so the next header is at 30 + 1 + 20 + 60 = 111. Without the block
  // the all-ones value is taken as a plain size. Flag 0x0008 at 6 says that the sizes follow the
  // data, and the offset then covers the header alone.
  const StepCase cases[] = {
      {"ARC", ArchiveType::ArcPak, Arc(2, 1000), 7, 7 + 29 + 1000},
      {"ARC short header", ArchiveType::ArcPak, Arc(1, 1000), 7, 7 + 25 + 1000},
      {"LZH level 0", ArchiveType::Lzh, Lzh(30, 500), 0, 532},
      {"LZH level 2", ArchiveType::Lzh, Lzh(0, 500).Word(0, 0x0140).Byte(20, 2), 0, 0x0140 + 500},
      {"ZIP", ArchiveType::Zip, Zip(8, 0, 100).Long(22, 300), 50, 50 + 38 + 100},
      {"ZIP, sizes after the data", ArchiveType::Zip, Zip(8, 0, 0).Word(6, 0x0008), 50, 50 + 38},
      {"ZIP64 packed size in the extra block", ArchiveType::Zip,
       Zip(1, 20, 0xFFFFFFFFu).Long(22, 0xFFFFFFFFu).Word(31, 1).Word(33, 16).Long(35, 70).Long(43, 60),
       0, 30 + 1 + 20 + 60},
      {"ZIP64 marker without its block", ArchiveType::Zip, Zip(1, 0, 0xFFFFFFFFu), 0,
       31 + 0xFFFFFFFFll},
      {"ARJ main header", ArchiveType::Arj, Arj(40, 2, 0x6B29D251), 0, 50},
      {"ARJ member", ArchiveType::Arj, Arj(46, 0, 7).Long(20, 9), 52, 52 + 46 + 10 + 7},
      {"ZOO", ArchiveType::Zoo, WindowBytes().Long(6, 4242).Long(20, 5).Long(24, 3), 100, 4242},
  };
  for (const StepCase& c : cases) {
    const HeaderWindow window = c.header.Window();
    const HeaderLayout layout = HeaderLayoutOf(c.type, window, c.current);
    EXPECT_EQ(layout.next, c.next) << c.what;
    EXPECT_EQ(layout.length, HeaderLength(c.type, window)) << c.what;
    EXPECT_EQ(layout.next, NextHeaderOffset(c.type, window, c.current)) << c.what;
    EXPECT_EQ(layout.sizes.original, MemberSizesOf(c.type, window).original) << c.what;
    EXPECT_EQ(layout.sizes.packed, MemberSizesOf(c.type, window).packed) << c.what;
    // The type is tested first because the flag is read at a ZIP offset; for the other formats the
    // layout must answer false whatever their bytes hold there.
    EXPECT_EQ(layout.zipSizesUnknown, c.type == ArchiveType::Zip && ZipLocalSizesUnknown(window))
        << c.what;
  }
}

// How long the whole header is, as far as the window shows it: the reader
// reads on until its window holds that much.
TEST(HeaderRules, WholeHeaderLength) {
  // In the row with two extended headers the first size word is at 48. A size of 5 takes 2 + 5 + 4
  // bytes and leads to 59, a size of 3 leads to 68, and the 0 there ends the chain, 70 bytes in
  // all. A size of 200 puts the next size word at 254, outside the 128-byte window, so the answer
  // is 256: enough to read that word and go on.
  struct Case {
    const char* what;
    ArchiveType type;
    WindowBytes header;
    std::int64_t length;
  } cases[] = {
      {"ARC", ArchiveType::ArcPak, Arc(2, 0), 29},
      {"ARC method 1", ArchiveType::ArcPak, Arc(1, 0), 25},
      {"LZH level 0", ArchiveType::Lzh, Lzh(30, 0), 32},
      {"LZH level 2", ArchiveType::Lzh, Lzh(0, 0).Word(0, 0x0140).Byte(20, 2), 0x0140},
      {"ZIP: name and extra field", ArchiveType::Zip, Zip(300, 40, 0), 30 + 300 + 40},
      {"ZIP at the format's largest", ArchiveType::Zip, Zip(65535, 65535, 0), kMaxHeaderWindow},
      {"ARJ without extended headers", ArchiveType::Arj, Arj(40, 0, 0), 4 + 40 + 4 + 2},
      {"ARJ with two extended headers", ArchiveType::Arj,
       Arj(40, 0, 0).Word(48, 5).Word(59, 3).Word(68, 0), 4 + 40 + 4 + (2 + 5 + 4) + (2 + 3 + 4) + 2},
      {"ARJ chain running past the window asks for more", ArchiveType::Arj,
       Arj(40, 0, 0).Word(48, 200), 48 + 2 + 200 + 4 + 2},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderLength(c.type, c.header.Window()), c.length) << c.what;
}

// A header can be judged differently as the first of an archive and as a later one, so each row
// holds both answers.
struct CheckCase {
  const char* what;
  ArchiveType type;
  WindowBytes header;
  bool first;
  bool further;
};

TEST(HeaderRules, FirstHeaderAndEndOfDirectoryChecks) {
  // The LZH header of zeros has size 0 and sum 0, which agree, so it passes as a first header, yet
  // its byte 0 ends a walk. A level 2 length of 0x100 also starts with a 0 byte but is a member,
  // so the level has to be looked at before the end is declared. For ZOO the tag at 20 belongs to
  // the archive's own header, and entries are let through unchecked.
  const CheckCase cases[] = {
      {"ARC member", ArchiveType::ArcPak, Arc(2, 0), true, true},
      {"ARC end marker 26, 0", ArchiveType::ArcPak, Arc(0, 0), false, false},
      {"ARC without its marker", ArchiveType::ArcPak, Arc(2, 0).Byte(0, 25), false, false},
      {"LZH member", ArchiveType::Lzh, Lzh(30, 0).LzhSum(), true, true},
      {"LZH byte 0 is not tested first", ArchiveType::Lzh, Lzh(0, 0), true, false},
      {"LZH level 2 whose length has a low byte of 0", ArchiveType::Lzh,
       Lzh(0, 0).Word(0, 0x100).Byte(20, 2), true, true},
      {"LZH end byte", ArchiveType::Lzh, WindowBytes(1), false, false},
      {"ZIP local header", ArchiveType::Zip, Zip(1, 0, 0), true, true},
      {"ZIP central directory", ArchiveType::Zip, WindowBytes().Text(0, "PK\x01\x02"), false,
       false},
      {"ZOO tag", ArchiveType::Zoo,
       WindowBytes().Byte(20, 220).Byte(21, 167).Byte(22, 196).Byte(23, 253), true, true},
      {"ZOO entries are never checked", ArchiveType::Zoo, WindowBytes(), false, true},
      {"ARJ header", ArchiveType::Arj, Arj(46, 0, 0), true, true},
      {"ARJ end header 96, 234, 0, 0", ArchiveType::Arj, Arj(0, 0, 0), true, false},
      {"ARJ basic header over the format's 2600 bytes", ArchiveType::Arj, Arj(2601, 0, 0), true,
       false},
      {"unknown type", ArchiveType::None, Zip(1, 0, 0), false, false},
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(PassesFirstHeaderCheck(c.type, c.header.Window()), c.first) << c.what;
    EXPECT_EQ(PassesEndOfDirectoryCheck(c.type, c.header.Window()), c.further) << c.what;
  }
}

struct NameCase {
  const char* what;
  ArchiveType type;
  WindowBytes header;
  std::string text;
  // The length the header gives, which can be larger than the shortened text: 300 against 12
  // characters. It is 0 where there is no member to show and -1 for a ZOO name without a NUL.
  int length;
};

TEST(HeaderRules, MemberNames) {
  // The ARJ name starts at 4 plus the first header size: 34 for 30, 50 for 46, where the text left
  // at 34 must be ignored. Main headers, directories and volume labels have names in their bytes
  // but give none here, and neither does a ZOO entry whose byte 30 marks it deleted.
  const NameCase cases[] = {
      {"ARC", ArchiveType::ArcPak, Arc(2, 0), "A.TXT", 5},
      {"ARC without a NUL in 13 bytes", ArchiveType::ArcPak,
       Arc(2, 0).Text(2, "ABCDEFGHIJKLM"), "ABCDEFGHIJKL", 12},
      {"ARC empty name", ArchiveType::ArcPak, Arc(2, 0).Byte(2, 0), "", 0},
      {"LZH level 0", ArchiveType::Lzh, Lzh(30, 0).Byte(21, 7).Text(22, "NEW.TXT"), "NEW.TXT",
       7},
      {"ZIP cut to 12", ArchiveType::Zip, Zip(15, 0, 0).Text(30, "DOCS/README.TXT"),
       "DOCS/README.", 15},
      {"ZIP name of 300: its whole length", ArchiveType::Zip,
       Zip(300, 0, 0).Text(30, "ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL", 300},
      {"ZIP name of 256 is a name", ArchiveType::Zip,
       Zip(256, 0, 0).Text(30, "ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL", 256},
      {"ZOO", ArchiveType::Zoo, WindowBytes().Text(38, "B.TXT"), "B.TXT", 5},
      {"ZOO deleted", ArchiveType::Zoo, WindowBytes().Text(38, "B.TXT").Byte(30, 1), "", 0},
      {"ZOO without a NUL", ArchiveType::Zoo, WindowBytes().Text(38, "ABCDEFGHIJKLM"),
       "ABCDEFGHIJKL", -1},
      {"ARJ name after a 30-byte first header", ArchiveType::Arj,
       Arj(40, 0, 0).Text(34, "OLD.TXT"), "OLD.TXT", 7},
      {"ARJ name after a 46-byte first header", ArchiveType::Arj,
       Arj(56, 0, 0).Byte(4, 46).Text(34, "garbage-here").Text(50, "NEW.TXT"), "NEW.TXT", 7},
      {"ARJ binary file type 1", ArchiveType::Arj, Arj(40, 1, 0).Text(34, "T.TXT"), "T.TXT",
       5},
      {"ARJ main header", ArchiveType::Arj, Arj(40, 2, 0).Text(34, "X.ARJ"), "", 0},
      {"ARJ directory", ArchiveType::Arj, Arj(40, 3, 0).Text(34, "DIR"), "", 0},
      {"ARJ volume label", ArchiveType::Arj, Arj(40, 4, 0).Text(34, "LABEL"), "", 0},
      {"ARJ no NUL among 80 bytes", ArchiveType::Arj,
       Arj(120, 0, 0).Text(34, std::string(90, 'N')), "", 0},
      {"ARJ first header size pointing past the window", ArchiveType::Arj,
       Arj(40, 0, 0).Byte(4, 200), "", 0},
      {"unknown type", ArchiveType::None, Zip(5, 0, 0).Text(30, "A.TXT"), "", 0},
  };
  for (const NameCase& c : cases) {
    MemberName name = MemberNameOf(c.type, c.header.Window());
    EXPECT_EQ(name.text, c.text) << c.what;
    EXPECT_EQ(name.length, c.length) << c.what;
  }
}

TEST(HeaderRules, StoredNameKeepsWhatTheWindowHolds) {
  // The stored name is not cut to 12 characters as the text is; all 22 bytes come back. The second
  // name claims 200 bytes, but a 128-byte window has 128 - 30 = 98 of them.
  WindowBytes zip = Zip(22, 0, 0).Text(30, "DOCS/README-FIRST.TXT!");
  EXPECT_EQ(MemberNameOf(ArchiveType::Zip, zip.Window()).stored, "DOCS/README-FIRST.TXT!");
  WindowBytes longZip = Zip(200, 0, 0).Text(30, std::string(98, 'L'));
  EXPECT_EQ(MemberNameOf(ArchiveType::Zip, longZip.Window()).stored, std::string(98, 'L'))
      << "cut at the window's end";
}

// A level 2 header as current LHA programs write it: the name sits in the
// extension of type 1, after others.
WindowBytes LzhLevel2(std::string_view name) {
  // The header CRC in it is an arbitrary value and is not computed, so this header suits the name
  // and date rules but not the header checks. The fixed length of 60 has room for names of up to
  // 26 bytes, since 32 bytes come before the name and 2 after it.
  WindowBytes w = Lzh(0, 0);
  w.Word(0, 60).Byte(20, 2).Long(15, 741781800u);  // 4 July 1993, 10:30 UTC
  w.Word(24, 5);                                 // first extension: 5 bytes
  w.Byte(26, 0x00).Word(27, 0xBEEF);             // header CRC
  // An extension's size counts its type byte, its data and the 2-byte size of the next one, so a
  // name of 15 bytes gives 18. The CRC extension's 5 is made up the same way: 1 + 2 + 2.
  w.Word(29, static_cast<std::uint32_t>(name.size() + 3));
  w.Byte(31, 0x01).Text(32, name);
  w.Word(32 + name.size(), 0);
  return w;
}

TEST(HeaderRules, LzhLevel2NameFromItsExtension) {
  MemberName name = MemberNameOf(ArchiveType::Lzh, LzhLevel2("LONGER_NAME.TXT").Window());
  EXPECT_EQ(name.text, "LONGER_NAME.");
  EXPECT_EQ(name.length, 15);

  WindowBytes noName = LzhLevel2("X").Byte(31, 0x02);  // a directory extension only
  EXPECT_EQ(MemberNameOf(ArchiveType::Lzh, noName.Window()).length, 0);

  // Extensions of size 3 chained to the window's end: the walk stops there.
  WindowBytes chain = Lzh(0, 0).Byte(20, 2).Word(24, 3);
  // Each extension is a type byte and a next size of 3, with no data, so the chain never reaches a
  // size of 0 and the window's end has to stop it. The type 0x40 keeps any of them from being
  // taken for a name.
  for (std::size_t at = 26; at + 3 <= 128; at += 3) chain.Byte(at, 0x40).Word(at + 1, 3);
  EXPECT_EQ(MemberNameOf(ArchiveType::Lzh, chain.Window()).length, 0);

  // The smallest real extension is 3 bytes, a type and the next size. With 2 there is no room for
  // a type, so the walk must stop and find no name.
  WindowBytes tooSmall = Lzh(0, 0).Byte(20, 2).Word(24, 2);
  EXPECT_EQ(MemberNameOf(ArchiveType::Lzh, tooSmall.Window()).length, 0);
}

// Whole LZH headers as the builder writes them, each level's check held
// against the header as written and with one byte changed.
TEST(HeaderRules, LzhHeaderChecksByLevel) {
  const test::PlainMember member{"README.TXT", "hello", test::DosDate(1993, 7, 4), 0, 741781800u};
  test::PlainMember noCrc = member;
  noCrc.headerCrc = false;
  // Works on its own copy, so level3 can be used again below. The exclusive or with 0x20 changes
  // one bit whatever the byte was, so the result always differs from the input.
  const auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    return bytes;
  };
  const std::string level3 = test::LzhArchive({member}, 3);
  // The offsets pick fields by level: 22 is the first name byte at level 0, 1 the sum itself, 16 a
  // byte of the Unix time at level 2 and 23 the OS id at level 3. The same change of time passes
  // without a header CRC, as nothing else covers that field. Level 3's header is 54 bytes long, so
  // 40 bytes cut it short.
  const struct {
    const char* what;
    std::string bytes;
    bool passes;
  } cases[] = {
      {"level 0", test::LzhArchive({member}, 0), true},
      {"level 0, a name byte changed", flipped(test::LzhArchive({member}, 0), 22), false},
      {"level 1", test::LzhArchive({member}, 1), true},
      {"level 1, the sum changed", flipped(test::LzhArchive({member}, 1), 1), false},
      {"level 2", test::LzhArchive({member}, 2), true},
      {"level 2, the time changed", flipped(test::LzhArchive({member}, 2), 16), false},
      {"level 2 without a header CRC", test::LzhArchive({noCrc}, 2), true},
      {"level 2 without a header CRC, the time changed", flipped(test::LzhArchive({noCrc}, 2), 16), true},
      {"level 3", level3, true},
      {"level 3, the OS id changed", flipped(level3, 23), false},
      {"level 3 without a header CRC", test::LzhArchive({noCrc}, 3), true},
      {"level 3 of another word size", flipped(level3, 0), false},
      {"level 3 cut inside its header: left to the walk, which tells a cut header", level3.substr(0, 40),
       true},
      {"level 2 whose header ends inside its CRC", test::LzhArchive({member}, 2).replace(0, 2, "\x1B\x00"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HeaderWindow window = HeaderWindow::From(c.bytes);
    EXPECT_EQ(PassesFirstHeaderCheck(ArchiveType::Lzh, window), c.passes);
    EXPECT_EQ(PassesEndOfDirectoryCheck(ArchiveType::Lzh, window), c.passes);
    // A header that fails its check also fails the end-of-directory check, so this separate
    // question is what lets a walk report damage and not a normal end.
    EXPECT_FALSE(IsEndOfDirectory(ArchiveType::Lzh, window)) << "damaged, not the end";
  }
  // Level 3's lengths are 4 bytes: the whole header's at 24.
  const HeaderWindow window = HeaderWindow::From(level3);
  EXPECT_EQ(HeaderLength(ArchiveType::Lzh, window), window.UnsignedLong(24));
  // The header takes 54 bytes and the member's data, "hello", 5, so from 100 the next header is at
  // 159.
  EXPECT_EQ(NextHeaderOffset(ArchiveType::Lzh, window, 100), 100 + window.UnsignedLong(24) + 5);
  EXPECT_EQ(MemberNameOf(ArchiveType::Lzh, window).stored, "README.TXT");
}

TEST(HeaderRules, NameEncodingByHost) {
  // The OS id is left at its default, Unix, and the copy below changes it to MS-DOS. Level 0
  // headers do not carry the id, so the same Unix member is read as code page 437 there.
  test::PlainMember member{"A.TXT", "x", test::DosDate(1993, 7, 4), 0, 741781800u};
  test::PlainMember dos = member;
  dos.os = 'M';
  test::PlainMember stub = member;
  stub.method = "-pms-";
  const struct {
    const char* what;
    ArchiveType type;
    std::string bytes;
    NameEncoding encoding;
  } cases[] = {
      {"LZH level 0", ArchiveType::Lzh, test::LzhArchive({member}, 0), NameEncoding::Cp437},
      {"LZH level 1, Unix", ArchiveType::Lzh, test::LzhArchive({member}, 1), NameEncoding::Utf8},
      {"LZH level 1, MS-DOS", ArchiveType::Lzh, test::LzhArchive({dos}, 1), NameEncoding::Cp437},
      {"LZH level 2, MS-DOS", ArchiveType::Lzh, test::LzhArchive({dos}, 2), NameEncoding::Cp437},
      {"LZH level 3, Unix", ArchiveType::Lzh, test::LzhArchive({member}, 3), NameEncoding::Utf8},
      {"ZIP keeps today's rule", ArchiveType::Zip, test::ZipArchive({member}), NameEncoding::Utf8WhenValid},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemberNameOf(c.type, HeaderWindow::From(c.bytes)).encoding, c.encoding) << c.what;
  }
  // ARJ: the host byte of a member header (the main header comes first).
  for (const auto& [host, encoding] :
       {std::pair{0, NameEncoding::Cp437}, std::pair{2, NameEncoding::Utf8}, std::pair{11, NameEncoding::Utf8}}) {
    const std::string arj = test::ArjArchive({member}, host);
    // Steps over the main header: 4 bytes, the basic size from bytes 2 and 3, the 4-byte CRC and a
    // 2-byte 0. A basic size of 30 + 7 = 37 gives 47. The casts keep a size byte of 0x80 or more
    // from becoming negative.
    const std::size_t second = 4 + (static_cast<unsigned char>(arj[2]) | (static_cast<unsigned char>(arj[3]) << 8)) + 6;
    EXPECT_EQ(MemberNameOf(ArchiveType::Arj, HeaderWindow::From(arj.substr(second))).encoding, encoding)
        << "host " << host;
  }
  // The method decides here: the name is in the header, but a method of "-pms-" makes the rule
  // give none.
  EXPECT_EQ(MemberNameOf(ArchiveType::Lzh, HeaderWindow::From(test::LzhArchive({stub}, 0))).length, 0)
      << "a stub is no member";
}

TEST(HeaderRules, DatesFromDateWordsAndUnixTimes) {
  // The word is (1993 - 1980) << 9 | 7 << 5 | 4 = 6884. The table puts the same word at each
  // format's own offset, so a rule reading the neighbouring time word would give a different date.
  std::uint16_t july4 = test::DosDate(1993, 7, 4);
  struct Case {
    const char* what;
    ArchiveType type;
    WindowBytes header;
  } cases[] = {
      {"ARC", ArchiveType::ArcPak, Arc(2, 0).Word(19, july4)},
      {"LZH level 0/1", ArchiveType::Lzh, Lzh(30, 0).Word(17, july4)},
      {"ZIP", ArchiveType::Zip, Zip(1, 0, 0).Word(12, july4)},
      {"ZOO", ArchiveType::Zoo, WindowBytes().Word(14, july4)},
      {"ARJ from DOS", ArchiveType::Arj, Arj(40, 0, 0).Byte(7, 0).Word(14, july4)},
      {"ARJ from another host keeps the DOS word", ArchiveType::Arj,
       Arj(40, 0, 0).Byte(7, 1).Word(14, july4)},
  };
  for (const Case& c : cases) {
    MemberDate date = MemberDateOf(c.type, c.header.Window());
    EXPECT_EQ(date.month, 7) << c.what;
    EXPECT_EQ(date.day, 4) << c.what;
    EXPECT_EQ(date.year, 1993) << c.what;
  }

  // Unix times (local time): a member from a Unix host, and an LZH level 2.
  const std::uint32_t noonNewYearsEve1999 = 946641600u;  // 12:00 UTC
  // The expected date goes through the same local-time conversion, so the comparison does not
  // depend on the time zone the tests run in.
  platform::CalendarDate expected = platform::LocalDateOf(noonNewYearsEve1999);
  // Host 2 makes the four bytes at 12 one Unix time; for the hosts 0 and 1 above, the upper two of
  // them, at 14, are a DOS date word.
  MemberDate arj = MemberDateOf(ArchiveType::Arj,
                                Arj(40, 0, 0).Byte(7, 2).Long(12, noonNewYearsEve1999).Window());
  // Replaces the time LzhLevel2 wrote at 15, so both headers carry the same moment.
  MemberDate lzh = MemberDateOf(ArchiveType::Lzh, LzhLevel2("A").Long(15, noonNewYearsEve1999).Window());
  for (const MemberDate& date : {arj, lzh}) {
    EXPECT_EQ(date.month, expected.month);
    EXPECT_EQ(date.day, expected.day);
    EXPECT_EQ(date.year, expected.year);
  }
  EXPECT_EQ(expected.year, 1999) << "noon UTC is 31 December in every time zone";

  // The decoder splits the bits and does not check for a real date. 0 gives month 0 of 1980, and
  // all ones give 1980 + 127 = 2107, month 15, day 31, so callers must expect months outside 1 to
  // 12.
  MemberDate zero = DecodeDateWord(0);
  EXPECT_EQ(zero.month, 0);
  EXPECT_EQ(zero.year, 1980);
  MemberDate last = DecodeDateWord(0xFFFF);
  EXPECT_EQ(last.year, 2107);
  EXPECT_EQ(last.month, 15);
  EXPECT_EQ(last.day, 31);
}

TEST(HeaderRules, SizesPerType) {
  struct Case {
    const char* what;
    ArchiveType type;
    WindowBytes header;
    // 64 bits wide, since a Zip64 block can give more than 4 GiB. In the row with two blocks the
    // first takes 4 + 4 bytes from 31, so the Zip64 block starts at 39, and its words 0x40000000
    // and 1 make 0x140000000. When the packed size alone is marked, the block holds just that
    // value, with no original size before it.
    std::uint64_t original;
    std::uint64_t packed;
  } cases[] = {
      {"ARC", ArchiveType::ArcPak, Arc(8, 100).Long(25, 300), 300, 100},
      {"ARC method 1: original is the packed size", ArchiveType::ArcPak,
       Arc(1, 100).Long(25, 300), 100, 100},
      {"LZH", ArchiveType::Lzh, Lzh(30, 100).Long(11, 300), 300, 100},
      {"ZIP", ArchiveType::Zip, Zip(1, 0, 100).Long(22, 300), 300, 100},
      {"ZOO", ArchiveType::Zoo, WindowBytes().Long(24, 100).Long(20, 300), 300, 100},
      {"ARJ", ArchiveType::Arj, Arj(40, 0, 100).Long(20, 300), 300, 100},
      {"ZIP sizes are unsigned", ArchiveType::Zip, Zip(1, 0, 0xC0000000u).Long(22, 0xFFFFFFFEu),
       0xFFFFFFFEu, 0xC0000000u},
      {"ARC 3 GiB", ArchiveType::ArcPak, Arc(8, 0xC0000000u).Long(25, 0xC0000001u), 0xC0000001u,
       0xC0000000u},
      {"LZH 3 GiB", ArchiveType::Lzh, Lzh(30, 0xC0000000u).Long(11, 0xC0000001u), 0xC0000001u,
       0xC0000000u},
      {"ZOO 3 GiB", ArchiveType::Zoo, WindowBytes().Long(24, 0xC0000000u).Long(20, 0xC0000001u),
       0xC0000001u, 0xC0000000u},
      {"ARJ 3 GiB", ArchiveType::Arj, Arj(40, 0, 0xC0000000u).Long(20, 0xC0000001u), 0xC0000001u,
       0xC0000000u},
      // Zip64: the all-ones sizes stand for the 64-bit ones of the extra
      // block (id 1), which gives the original size first.
      {"ZIP64 extra block after another", ArchiveType::Zip,
       Zip(1, 28, 0xFFFFFFFFu).Long(22, 0xFFFFFFFFu).Word(31, 0x5455).Word(33, 4).Text(35, "abcd")
           .Word(39, 1).Word(41, 16).Long(43, 0x40000000u).Long(47, 1).Long(51, 7).Long(55, 0),
       0x140000000ull, 7},
      {"ZIP64 marker on the packed size only", ArchiveType::Zip,
       Zip(1, 12, 0xFFFFFFFFu).Long(22, 99).Word(31, 1).Word(33, 8).Long(35, 0x80000000u)
           .Long(39, 2),
       99, 0x280000000ull},
      {"ZIP64 marker without its block", ArchiveType::Zip, Zip(1, 0, 0xFFFFFFFFu).Long(22, 5), 5,
       0xFFFFFFFFu},
      {"unknown type", ArchiveType::None, Zip(1, 0, 100).Long(22, 300), 0, 0},
  };
  for (const Case& c : cases) {
    MemberSizes sizes = MemberSizesOf(c.type, c.header.Window());
    EXPECT_EQ(sizes.original, c.original) << c.what;
    EXPECT_EQ(sizes.packed, c.packed) << c.what;
  }
}

// A Zip64 packed size near 2^63 leads nowhere: the next header would lie
// past any file offset, and the sum is never formed in signed arithmetic.
TEST(HeaderRules, ZipNextOffsetOfAHugeZip64SizeDoesNotWrap) {
  struct Case {
    const char* what;
    // The upper half of the packed size; the lower half is 1 in each row, so 1 here means 2^32 +
    // 1.
    std::uint32_t packedHigh;
    // The second row starts at 2^62 - 1. Its size of 2^62 + 1 would fit a signed 64-bit value by
    // itself, and it is the sum that goes past the largest offset.
    std::int64_t current;
    bool leads;
  } cases[] = {
      {"2^63 + 1", 0x80000000u, 0, false},
      {"2^62 from far in", 0x40000000u, 0x3FFFFFFFFFFFFFFFll, false},
      {"2^32 + 1", 1, 1000, true},
  };
  for (const Case& c : cases) {
    const HeaderWindow window =
        Zip(1, 20, 0xFFFFFFFFu).Long(22, 0xFFFFFFFFu).Word(31, 1).Word(33, 16).Long(35, 5).Long(39, 0)
            .Long(43, 1).Long(47, c.packedHigh).Window();
    const std::int64_t next = NextHeaderOffset(ArchiveType::Zip, window, c.current);
    // A step that leads nowhere may return any offset that is not past the current one, which is
    // how a caller can tell it from progress.
    EXPECT_EQ(next > c.current, c.leads) << c.what;
    // The expected sum is formed just for the row that fits; for the others this signed arithmetic
    // would overflow in the test itself.
    if (c.leads) {
      EXPECT_EQ(next, c.current + 30 + 1 + 20 + (std::int64_t{c.packedHigh} << 32) + 1) << c.what;
    }
  }
}

TEST(HeaderRules, ShortWindowReadsTheSpaceFillBeyondItsBytes) {
  // A ZIP local header cut after 20 bytes: the sizes run into the fill.
  std::string bytes = "PK\x03\x04";
  bytes.resize(20, '\0');
  HeaderWindow window = HeaderWindow::From(bytes);
  EXPECT_EQ(window.size, 20);
  EXPECT_EQ(window.Byte(19), 0);
  EXPECT_EQ(window.Byte(20), ' ');
  // Offsets before the window and far behind it read as a space too, so a rule may compute an
  // offset from header bytes and read there without checking it first.
  EXPECT_EQ(window.Byte(-1), ' ');
  EXPECT_EQ(window.Byte(100000), ' ');
  // The last real byte, 0, is the low half and the first fill byte, 0x20, the high half, so a
  // field across the end mixes both.
  EXPECT_EQ(window.Word(19), 0x2000);
  // The name length lies at 26 and 27, both past the 20 bytes, so a cut header reports a length of
  // 8224 and a text of 12 spaces. The caller has to notice the cut from the window's size.
  EXPECT_EQ(MemberNameOf(ArchiveType::Zip, window).length, 0x2020) << "both bytes of the fill";
  EXPECT_EQ(MemberNameOf(ArchiveType::Zip, window).text, "            ");

  HeaderWindow cut = HeaderWindow::From(std::string(128, 'x'));
  cut.CutTo(10);
  EXPECT_EQ(cut.size, 10);
  EXPECT_EQ(cut.Byte(10), ' ');
  // Looks at the array itself and not through Byte, to show that CutTo overwrites the dropped
  // bytes and does not merely lower the size.
  EXPECT_EQ(cut.bytes[127], ' ');
}

// Every rule over every window of some hostile shapes: values may be
// anything, but nothing reads outside the window and the name stays short.
TEST(HeaderRules, HostileWindowsStayInsideTheirBytes) {
  std::string pattern;
  for (int i = 0; i < 300; ++i) pattern.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  const ArchiveType types[] = {ArchiveType::ArcPak, ArchiveType::Lzh, ArchiveType::Zip,
                               ArchiveType::Zoo, ArchiveType::Arj, ArchiveType::None};
  // The sizes run from an empty window to 126 bytes, so the end falls inside many different header
  // fields.
  for (std::size_t size = 0; size <= 128; size += 7) {
    for (std::size_t start = 0; start < 40; start += 13) {
      std::string bytes = pattern.substr(start, size);
      for (std::string fill : {std::string(1, '\xFF'), std::string(1, '\0'), std::string()}) {
        if (!fill.empty()) bytes = std::string(size, fill[0]);
        for (const int level : {2, 3}) {
          HeaderWindow window = HeaderWindow::From(bytes);
          // The level is written after the window is made and only where byte 20 lies inside it,
          // so the fill of a shorter window stays as it was.
          if (bytes.size() > 20) window.bytes[20] = static_cast<std::uint8_t>(level);  // also as LZH level 2 or 3
          if (level == 3 && bytes.size() > 1) {  // its word size
            // A level 3 header with another word size fails its check, so the 4 is needed to get
            // past that test.
            window.bytes[0] = 4;
            window.bytes[1] = 0;
          }
          for (ArchiveType type : types) {
            MemberName name = MemberNameOf(type, window);
            // The name has bounds that hold for any input: 12 characters of text, and no more
            // stored bytes than the largest window here. The results of the other rules are
            // dropped, as any value is acceptable from such headers.
            EXPECT_LE(name.text.size(), 12u);
            EXPECT_LE(name.stored.size(), 128u);
            (void)MemberSizesOf(type, window);
            (void)MemberDateOf(type, window);
            (void)NextHeaderOffset(type, window, 1000);
            (void)PassesFirstHeaderCheck(type, window);
            (void)PassesEndOfDirectoryCheck(type, window);
          }
        }
      }
    }
  }
}

// The dot is not looked at: MYZIP and BACKUP.AZIP count as ZIP because their last three characters
// do. A name of fewer than three characters, the empty one included, has no type.
TEST(ArchiveTypeFromName, LastThreeCharacters) {
  struct Case {
    const char* name;
    ArchiveType type;
  } cases[] = {
      {"FILES.ZIP", ArchiveType::Zip}, {"FILES.ARJ", ArchiveType::Arj},
      {"FILES.LZH", ArchiveType::Lzh}, {"FILES.ARC", ArchiveType::ArcPak},
      {"FILES.PAK", ArchiveType::ArcPak}, {"FILES.ZOO", ArchiveType::Zoo},
      {"BACKUP.AZIP", ArchiveType::Zip}, {"MYZIP", ArchiveType::Zip},
      {"NOTES.TXT", ArchiveType::None}, {"FILE.Z", ArchiveType::None},
      {"ZI", ArchiveType::None}, {"", ArchiveType::None},
      {"files.zip", ArchiveType::None},  // the caller upper-cases first
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveTypeFromName(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace blurby
