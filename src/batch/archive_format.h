#pragma once
// The kinds of archive the script modes (--diz, --check, --export and the
// --list of several archives) read, and how a file is known to be one: by
// its name's ending, else by its first bytes; where both are known the name
// wins.
#include <optional>
#include <string_view>

#include "archives/archive_type.h"

namespace blurby {

enum class BatchFormat {
  None,
  // Read by the program's own directory reader.
  Zip,
  Arj,
  Lzh,
  Arc,
  Pak,
  Zoo,
  // Listed through the foreign listing (batch/foreign_listing.h).
  SevenZip,
  Rar,
  Tar,
  Cpio,
  Iso,
  Cabinet,
};

// The format a name's ending names (any letter case): ".zip", ".arj",
// ".lzh"/".lha", ".arc", ".pak", ".zoo", and the foreign endings; None for
// any other.
BatchFormat FormatFromName(std::string_view name);
// The format the first bytes of a file show (as many as kSignatureBytes of
// them, fewer for a short file); None when they show none.
inline constexpr std::size_t kSignatureBytes = 512;
BatchFormat FormatFromSignature(std::string_view firstBytes);

// True for the six formats the program's own reader walks.
bool IsOwnReaderFormat(BatchFormat format);
// The own reader's type for one of those six; None for the others.
ArchiveType OwnReaderType(BatchFormat format);

// A short name of the format for messages and JSON: "zip", "arj", "lzh", ...
std::string_view FormatName(BatchFormat format);

}  // namespace blurby
