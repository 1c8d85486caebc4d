#pragma once
// Each format's fixed header fields, one table a format (kArc..., kLzh...,
// kZip..., kZoo..., kArj...): name, offset, length in bytes, what it means. Numbers are little-endian. The rules of
// archives/header_rules.cpp read a header only through these fields, so the
// tables can be held against the formats' documentation line by line.
#include <cstdint>

#include "archives/header_window.h"

namespace blurby {

// ARC and PAK: one header before each member's data.
inline constexpr HeaderField kArcMarker{"marker", 0, 1, "26 before every header"};
inline constexpr HeaderField kArcMethod{"method", 1, 1, "0 ends the archive; 1 has the short header"};
inline constexpr HeaderField kArcName{"name", 2, 13, "up to a NUL"};
inline constexpr HeaderField kArcPacked{"packed size", 15, 4, "bytes of data after the header"};
inline constexpr HeaderField kArcDate{"date", 19, 2, "DOS date"};
inline constexpr HeaderField kArcTime{"time", 21, 2, "DOS time"};
inline constexpr HeaderField kArcCheck{"check", 23, 2, "CRC-16 of the data"};
inline constexpr HeaderField kArcSize{"size", 25, 4, "original size; absent in the short header"};

// LZH, levels 0 and 1; levels 2 and 3 read some of them otherwise (see each).
inline constexpr HeaderField kLzhHeaderSize{"header size", 0, 1, "bytes after these two; level 2: 0/2, the whole header"};
inline constexpr HeaderField kLzhLevel2HeaderSize{"header size", 0, 2, "level 2: the whole header's length"};
inline constexpr HeaderField kLzhWordSize{"word size", 0, 2, "level 3: 4, the width of its lengths"};
inline constexpr HeaderField kLzhCheck{"check", 1, 1, "levels 0 and 1: sum of the header size's bytes from byte 2 on"};
inline constexpr HeaderField kLzhMethod{"method", 2, 5, "\"-lh5-\" and the like; \"-pms-\" a self-extractor's stub"};
inline constexpr HeaderField kLzhPacked{"packed size", 7, 4, "bytes of data after the header (level 1: with its extensions)"};
inline constexpr HeaderField kLzhSize{"size", 11, 4, "original size"};
inline constexpr HeaderField kLzhTime{"time", 15, 4, "levels 2 and 3: Unix time"};
inline constexpr HeaderField kLzhDate{"date", 17, 2, "levels 0 and 1: DOS date"};
inline constexpr HeaderField kLzhAttribute{"attribute", 19, 1, "DOS attributes"};
inline constexpr HeaderField kLzhLevel{"level", 20, 1, "0, 1, 2 or 3"};
inline constexpr HeaderField kLzhNameLength{"name length", 21, 1, "levels 0 and 1"};
inline constexpr HeaderField kLzhName{"name", 22, 0, "levels 0 and 1: name length bytes"};
inline constexpr HeaderField kLzhLevel1OsId{"OS id", 24, 1,
                                            "level 1: after the name and its CRC-16, at this plus the name length"};
inline constexpr HeaderField kLzhOsId{"OS id", 23, 1, "levels 2 and 3: 'M' MS-DOS, 'U' Unix, ..."};
inline constexpr HeaderField kLzhFirstExtensionSize{"first extension size", 24, 2,
                                                    "level 2: extensions follow, each type 1, data, next size 2"};
inline constexpr HeaderField kLzhLevel3HeaderLength{"header length", 24, 4, "level 3: the whole header's length"};
inline constexpr HeaderField kLzhLevel3FirstExtensionSize{"first extension size", 28, 4,
                                                          "level 3: extensions follow, each type 1, data, next size 4"};
// An extension of levels 2 and 3, from its type byte on.
inline constexpr HeaderField kLzhExtensionType{"extension type", 0, 1, "0 common, 1 name, 2 directory, ..."};
inline constexpr HeaderField kLzhHeaderCrc{"header CRC", 1, 2,
                                           "common extension: CRC-16 of the whole header, read with these two as 0"};

// ZIP local header: a fixed part of 30 bytes, then the name and the extra field.
inline constexpr HeaderField kZipSignature{"signature", 0, 4, "PK 3 4; PK 1 2, 5 6, ... begin what follows the members"};
inline constexpr HeaderField kZipFlags{"flags", 6, 2, "bit 3: sizes follow the data"};
inline constexpr HeaderField kZipMethod{"method", 8, 2, "compression method"};
inline constexpr HeaderField kZipTime{"time", 10, 2, "DOS time"};
inline constexpr HeaderField kZipDate{"date", 12, 2, "DOS date"};
inline constexpr HeaderField kZipCrc{"CRC", 14, 4, "CRC-32 of the data"};
inline constexpr HeaderField kZipPacked{"packed size", 18, 4, "all ones: in the Zip64 extra block"};
inline constexpr HeaderField kZipSize{"size", 22, 4, "all ones: in the Zip64 extra block"};
inline constexpr HeaderField kZipNameLength{"name length", 26, 2, "bytes of name after the fixed part"};
inline constexpr HeaderField kZipExtraLength{"extra length", 28, 2, "bytes of extra field after the name"};
// Extra field blocks: id 0/2, data size 2/2, then the data.
inline constexpr HeaderField kZipBlockId{"block id", 0, 2, "1: Zip64 sizes, original size first"};
inline constexpr HeaderField kZipBlockSize{"block size", 2, 2, "bytes of data after these four"};

// ZIP records after the members. Central directory record: a fixed part of
// 46 bytes, then the name, the extra field and the comment.
inline constexpr HeaderField kZipCentralSignature{"signature", 0, 4, "PK 1 2"};
inline constexpr HeaderField kZipCentralMadeByVersion{"version made by", 4, 1, "the writer's version, 10 x major + minor"};
inline constexpr HeaderField kZipCentralHost{"host", 5, 1, "0 MS-DOS, 3 Unix, 6 OS/2 HPFS, 11 NTFS, ..."};
inline constexpr HeaderField kZipCentralNeeded{"version needed", 6, 2, "to extract"};
inline constexpr HeaderField kZipCentralFlags{"flags", 8, 2, "bit 11: the name is UTF-8"};
inline constexpr HeaderField kZipCentralMethod{"method", 10, 2, "compression method"};
inline constexpr HeaderField kZipCentralTime{"time", 12, 2, "DOS time"};
inline constexpr HeaderField kZipCentralDate{"date", 14, 2, "DOS date"};
inline constexpr HeaderField kZipCentralCrc{"CRC", 16, 4, "CRC-32 of the data"};
inline constexpr HeaderField kZipCentralPacked{"packed size", 20, 4, "all ones: in the Zip64 extra block"};
inline constexpr HeaderField kZipCentralSize{"size", 24, 4, "all ones: in the Zip64 extra block"};
inline constexpr HeaderField kZipCentralNameLength{"name length", 28, 2, "bytes of name after the fixed part"};
inline constexpr HeaderField kZipCentralExtraLength{"extra length", 30, 2, "bytes of extra field after the name"};
inline constexpr HeaderField kZipCentralCommentLength{"comment length", 32, 2, "bytes of comment after the extra field"};
inline constexpr HeaderField kZipCentralDisk{"disk", 34, 2, "where the member starts; all ones: in the Zip64 extra block"};
inline constexpr HeaderField kZipCentralInternal{"internal attributes", 36, 2, "bit 0: text"};
inline constexpr HeaderField kZipCentralExternal{"external attributes", 38, 4, "the host's file attributes"};
inline constexpr HeaderField kZipCentralLocalOffset{"local header offset", 42, 4, "all ones: in the Zip64 extra block"};
// Zip64 extra block data (id 1): 8-byte values only for the fields marked
// with all ones, in this order, each present only when marked.
inline constexpr HeaderField kZip64ExtraOriginal{"size", 0, 8, "first, when the size is marked"};
inline constexpr HeaderField kZip64ExtraPacked{"packed size", 0, 8, "next, when the packed size is marked"};
inline constexpr HeaderField kZip64ExtraLocalOffset{"local header offset", 0, 8, "next, when the offset is marked"};
// Unicode path extra block data (id 0x7075).
inline constexpr HeaderField kZipUnicodePathVersion{"version", 0, 1, "1"};
inline constexpr HeaderField kZipUnicodePathCrc{"name CRC", 1, 4, "CRC-32 of the stored name it stands for"};
inline constexpr HeaderField kZipUnicodePathName{"name", 5, 0, "UTF-8, to the end of the block"};
// End record: the last record of the file but for its comment.
inline constexpr HeaderField kZipEndSignature{"signature", 0, 4, "PK 5 6"};
inline constexpr HeaderField kZipEndDisk{"disk", 4, 2, "this disk's number"};
inline constexpr HeaderField kZipEndDirectoryDisk{"directory's disk", 6, 2, "where the directory starts"};
inline constexpr HeaderField kZipEndEntriesHere{"entries on this disk", 8, 2, "all ones: in the Zip64 end record"};
inline constexpr HeaderField kZipEndEntries{"entries", 10, 2, "all ones: in the Zip64 end record"};
inline constexpr HeaderField kZipEndDirectorySize{"directory size", 12, 4, "all ones: in the Zip64 end record"};
inline constexpr HeaderField kZipEndDirectoryOffset{"directory offset", 16, 4, "not counting leading bytes; all ones: Zip64"};
inline constexpr HeaderField kZipEndCommentLength{"comment length", 20, 2, "bytes of comment after the record"};
// Zip64 end record locator: just before the end record.
inline constexpr HeaderField kZipLocatorSignature{"signature", 0, 4, "PK 6 7"};
inline constexpr HeaderField kZipLocatorDisk{"record's disk", 4, 4, "where the Zip64 end record lies"};
inline constexpr HeaderField kZipLocatorRecordOffset{"record offset", 8, 8, "of the Zip64 end record, not counting leading bytes"};
inline constexpr HeaderField kZipLocatorDisks{"disks", 16, 4, "how many"};
// Digital signature record: after the last central record.
inline constexpr HeaderField kZipSignatureRecordSignature{"signature", 0, 4, "PK 5 5"};
inline constexpr HeaderField kZipSignatureRecordSize{"data size", 4, 2, "bytes of data after the fixed part"};
// Zip64 end record: just before the locator (its extensible data, which no
// writer fills, would lie between).
inline constexpr HeaderField kZip64EndSignature{"signature", 0, 4, "PK 6 6"};
inline constexpr HeaderField kZip64EndRecordSize{"record size", 4, 8, "bytes after these twelve"};
inline constexpr HeaderField kZip64EndMadeBy{"version made by", 12, 2, "as in the central records"};
inline constexpr HeaderField kZip64EndNeeded{"version needed", 14, 2, "to extract"};
inline constexpr HeaderField kZip64EndDisk{"disk", 16, 4, "this disk's number"};
inline constexpr HeaderField kZip64EndDirectoryDisk{"directory's disk", 20, 4, "where the directory starts"};
inline constexpr HeaderField kZip64EndEntriesHere{"entries on this disk", 24, 8, "members on this disk"};
inline constexpr HeaderField kZip64EndEntries{"entries", 32, 8, "members"};
inline constexpr HeaderField kZip64EndDirectorySize{"directory size", 40, 8, "bytes of central records"};
inline constexpr HeaderField kZip64EndDirectoryOffset{"directory offset", 48, 8, "not counting leading bytes"};

// ZOO: the archive header, then a chain of directory entries.
inline constexpr HeaderField kZooTag{"tag", 20, 4, "archive header: DC A7 C4 FD"};
inline constexpr HeaderField kZooFirstEntry{"first entry", 24, 4, "archive header: offset of the first entry"};
inline constexpr HeaderField kZooNext{"next entry", 6, 4, "offset of the next entry; 0 ends the chain"};
inline constexpr HeaderField kZooDate{"date", 14, 2, "DOS date"};
inline constexpr HeaderField kZooTime{"time", 16, 2, "DOS time"};
inline constexpr HeaderField kZooCheck{"check", 18, 2, "CRC-16 of the data"};
inline constexpr HeaderField kZooSize{"size", 20, 4, "original size"};
inline constexpr HeaderField kZooPacked{"packed size", 24, 4, "bytes of data"};
inline constexpr HeaderField kZooDeleted{"deleted", 30, 1, "1: the entry is deleted"};
inline constexpr HeaderField kZooName{"name", 38, 13, "up to a NUL"};

// ARJ: basic header, its CRC (4), then extended headers, each a 2-byte size,
// that many bytes and a CRC; a size of 0 ends them.
inline constexpr HeaderField kArjId{"header id", 0, 2, "60 EA"};
inline constexpr HeaderField kArjBasicSize{"basic header size", 2, 2, "what follows up to its CRC; 0 ends the archive"};
inline constexpr HeaderField kArjFirstHeaderSize{"first header size", 4, 1, "the name follows at 4 + this"};
inline constexpr HeaderField kArjHost{"host", 7, 1, "0: MS-DOS, names in code page 437; 2: Unix, the time is a Unix time"};
inline constexpr HeaderField kArjMethod{"method", 9, 1, "compression method"};
inline constexpr HeaderField kArjFileType{"file type", 10, 1, "0, 1 files; 2 main header; more: no member"};
inline constexpr HeaderField kArjTime{"time and date", 12, 4, "DOS time and date, or a Unix time"};
inline constexpr HeaderField kArjDate{"date", 14, 2, "DOS date"};
inline constexpr HeaderField kArjPacked{"packed size", 16, 4, "bytes of data (the main header: a time)"};
inline constexpr HeaderField kArjSize{"size", 20, 4, "original size"};
inline constexpr HeaderField kArjCrc{"CRC", 24, 4, "CRC-32 of the original file"};

// The values the rules compare those fields with, and the sizes they step by.
// ARC and PAK.
inline constexpr std::uint8_t kArcMarkerByte = 26;
inline constexpr std::uint8_t kArcShortHeaderMethod = 1;
inline constexpr int kArcHeaderLength = 29;
inline constexpr int kArcShortHeaderLength = 25;
// LZH.
inline constexpr std::uint8_t kLzhCommonExtension = 0;
inline constexpr std::uint8_t kLzhFileNameExtension = 1;
inline constexpr std::uint8_t kLzhDirectoryExtension = 2;
inline constexpr std::uint8_t kLzhDirectorySeparator = 0xFF;  // between a directory's parts
inline constexpr int kLzhExtensionOverhead = 3;  // type byte and the next extension's size
inline constexpr int kLzhLevel3ExtensionOverhead = 5;  // the same with a 4-byte size
inline constexpr std::uint16_t kLzhLevel3WordSize = 4;
inline constexpr int kLzhLevel3BaseLength = 32;  // the fixed part, up to the first extension's size
inline constexpr std::uint8_t kLzhMsDos = 'M';
inline constexpr char kLzhStubMethod[] = "-pms-";
// ZIP.
inline constexpr int kZipFixedPart = 30;
inline constexpr int kZipBlockHeader = 4;
inline constexpr std::uint16_t kZipSizesAfterData = 0x0008;
inline constexpr std::uint32_t kZip64Marker = 0xFFFFFFFFu;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr int kZip64ValueWidth = 8;
inline constexpr std::uint16_t kZipUtf8Name = 0x0800;
inline constexpr std::uint16_t kZipUnicodePathId = 0x7075;
inline constexpr std::uint8_t kZipUnicodePathVersion1 = 1;
inline constexpr int kZipCentralFixedPart = 46;
inline constexpr int kZipEndLength = 22;
inline constexpr int kZipSignatureRecordFixedPart = 6;
inline constexpr int kZipLocatorLength = 20;
inline constexpr int kZip64EndLength = 56;
inline constexpr int kZip64EndSizeCounted = 12;  // the signature and the record size field
inline constexpr std::uint16_t kZip16Marker = 0xFFFFu;
// ZOO.
inline constexpr char kZooTagBytes[] = "\xDC\xA7\xC4\xFD";
// ARJ.
inline constexpr char kArjIdBytes[] = "\x60\xEA";
inline constexpr std::uint8_t kArjMainHeader = 2;
inline constexpr std::uint8_t kArjMsDosHost = 0;
inline constexpr std::uint8_t kArjUnixHost = 2;
inline constexpr int kArjBasicSizeLimit = 2600;  // the format's largest basic header
inline constexpr int kArjCrcWidth = 4;
inline constexpr int kArjExtendedSizeWidth = 2;
inline constexpr int kArjIdAndSize = 4;

}  // namespace blurby
