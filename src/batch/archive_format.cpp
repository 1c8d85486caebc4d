/*
 * Works out a file's archive format in two independent ways, from a table of name endings or from
 * marks at fixed places in its first bytes, and turns the result into the own reader's type or a
 * short name. Nothing here opens a file or keeps state: the caller supplies the name or the bytes
 * and settles which answer wins. The signature tests run in order and the first match returns.
 */
#include "batch/archive_format.h"

#include <array>
#include <cstdint>
#include <string>

namespace blurby {

namespace {

// Looks only past the last slash, so a dot in a directory's name does not count. "a/B.TAR.GZ"
// gives "gz"; ".zip" gives nothing, as its only dot begins the name. Only A-Z are lowered,
// whatever the locale.
std::string LowerEnding(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ending(base.substr(dot + 1));
  for (char& c : ending)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ending;
}

struct Ending {
  std::string_view text;
  BatchFormat format;
};

// Endings of a bare compressor such as "gz" stand for Tar, just as their signatures do below. The
// count is part of the type, so a further row needs a higher one.
constexpr std::array<Ending, 22> kEndings = {{
    {"zip", BatchFormat::Zip},      {"arj", BatchFormat::Arj},     {"lzh", BatchFormat::Lzh},
    {"lha", BatchFormat::Lzh},      {"arc", BatchFormat::Arc},     {"pak", BatchFormat::Pak},
    {"zoo", BatchFormat::Zoo},      {"7z", BatchFormat::SevenZip}, {"rar", BatchFormat::Rar},
    {"tar", BatchFormat::Tar},      {"tgz", BatchFormat::Tar},     {"gz", BatchFormat::Tar},
    {"tbz", BatchFormat::Tar},      {"tbz2", BatchFormat::Tar},    {"bz2", BatchFormat::Tar},
    {"txz", BatchFormat::Tar},      {"xz", BatchFormat::Tar},      {"zst", BatchFormat::Tar},
    {"tzst", BatchFormat::Tar},     {"cpio", BatchFormat::Cpio},   {"iso", BatchFormat::Iso},
    {"cab", BatchFormat::Cabinet},
}};

// substr cuts at the end of the bytes, so input shorter than the mark compares unequal and needs
// no size check.
bool Starts(std::string_view bytes, std::string_view with) { return bytes.substr(0, with.size()) == with; }

}  // namespace

BatchFormat FormatFromName(std::string_view name) {
  const std::string ending = LowerEnding(name);
  for (const Ending& known : kEndings)
    if (ending == known.text) return known.format;
  return BatchFormat::None;
}

BatchFormat FormatFromSignature(std::string_view b) {
  if (Starts(b, "PK\x03\x04") || Starts(b, std::string_view("PK\x05\x06", 4))) return BatchFormat::Zip;
  // The casts matter where char is signed: 0xEA would otherwise be negative and never match.
  if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0x60 && static_cast<unsigned char>(b[1]) == 0xEA)
    return BatchFormat::Arj;
  if (b.size() >= 21 && b[2] == '-' && b[6] == '-' && (b.substr(3, 2) == "lh" || b.substr(3, 2) == "lz"))
    return BatchFormat::Lzh;
  if (Starts(b, "ZOO ") && b.size() >= 24 && static_cast<unsigned char>(b[20]) == 0xDC &&
      static_cast<unsigned char>(b[21]) == 0xA7 && static_cast<unsigned char>(b[22]) == 0xC4 &&
      static_cast<unsigned char>(b[23]) == 0xFD)
    return BatchFormat::Zoo;
  // One byte, 0x1A, is a weak mark, so the second byte and the name must fit too. The size test
  // keeps the name loop, which reads up to b[14], inside the bytes. A match is answered as Arc,
  // never as Pak.
  if (b.size() >= 29 && b[0] == 0x1A && b[1] >= 1 && b[1] <= 11) {
    // A name of printable characters ending in NUL within its 13 bytes.
    bool ended = false;
    bool sound = b[2] != 0;
    for (std::size_t i = 2; i < 15 && sound && !ended; ++i) {
      const auto c = static_cast<unsigned char>(b[i]);
      if (c == 0) ended = true;
      else if (c < 32) sound = false;
    }
    if (sound && ended) return BatchFormat::Arc;
  }
  if (Starts(b, std::string_view("7z\xBC\xAF\x27\x1C", 6))) return BatchFormat::SevenZip;
  if (Starts(b, "Rar!\x1A\x07")) return BatchFormat::Rar;
  if (Starts(b, "MSCF")) return BatchFormat::Cabinet;
  if (Starts(b, "070701") || Starts(b, "070707") || Starts(b, "070702") ||
      Starts(b, std::string_view("\xC7\x71", 2)) || Starts(b, std::string_view("\x71\xC7", 2)))
    return BatchFormat::Cpio;
  if (b.size() >= 262 && b.substr(257, 5) == "ustar") return BatchFormat::Tar;
  // The xz mark ends in a NUL, hence the given length of 6, and its literal is split because "7"
  // would otherwise be read as a further hex digit of \xFD.
  if (Starts(b, std::string_view("\x1F\x8B", 2)) || Starts(b, "BZh") ||
      Starts(b, std::string_view("\xFD" "7zXZ\0", 6)) || Starts(b, std::string_view("\x28\xB5\x2F\xFD", 4)))
    return BatchFormat::Tar;
  return BatchFormat::None;
}

bool IsOwnReaderFormat(BatchFormat format) { return OwnReaderType(format) != ArchiveType::None; }

// Decides the route in ListArchive too: a format that falls to the default here is handed to the
// foreign listing.
ArchiveType OwnReaderType(BatchFormat format) {
  switch (format) {
    case BatchFormat::Zip: return ArchiveType::Zip;
    case BatchFormat::Arj: return ArchiveType::Arj;
    case BatchFormat::Lzh: return ArchiveType::Lzh;
    case BatchFormat::Arc:
    case BatchFormat::Pak: return ArchiveType::ArcPak;
    case BatchFormat::Zoo: return ArchiveType::Zoo;
    default: return ArchiveType::None;
  }
}

std::string_view FormatName(BatchFormat format) {
  switch (format) {
    case BatchFormat::None: return "none";
    case BatchFormat::Zip: return "zip";
    case BatchFormat::Arj: return "arj";
    case BatchFormat::Lzh: return "lzh";
    case BatchFormat::Arc: return "arc";
    case BatchFormat::Pak: return "pak";
    case BatchFormat::Zoo: return "zoo";
    case BatchFormat::SevenZip: return "7z";
    case BatchFormat::Rar: return "rar";
    case BatchFormat::Tar: return "tar";
    case BatchFormat::Cpio: return "cpio";
    case BatchFormat::Iso: return "iso";
    case BatchFormat::Cabinet: return "cab";
  }
  return "none";
}

}  // namespace blurby
