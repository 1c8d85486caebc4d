#include "archives/list_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "platform/cp437.h"
#include "services/name_field.h"
#include "platform/text_locale.h"

namespace blurby {

namespace {

// Output leaves in blocks of about this size.
constexpr std::size_t kOutputBlock = 64 * 1024;

// Names come from the archive (and from the user): control characters (C1
// ones too, which 8-bit terminals obey) would reach the user's terminal as
// commands, and bytes that are not UTF-8 as garbage, so each of them is shown
// as "?". In a locale that is not UTF-8 every byte of 128 or more is "?".
bool Printable(char32_t cp) { return cp >= 32 && cp != 127 && !(cp >= 0x80 && cp <= 0x9F); }

void AppendCleanText(std::string& text, std::string_view line, NameCharset charset) {
  for (std::size_t pos = 0; pos < line.size();) {
    // Runs of printable ASCII, nearly all of a listing, go out as they are.
    std::size_t run = pos;
    while (run < line.size() && static_cast<unsigned char>(line[run]) >= 32 &&
           static_cast<unsigned char>(line[run]) < 127)
      ++run;
    if (run > pos) {
      text.append(line, pos, run - pos);
      pos = run;
      continue;
    }
    if (charset == NameCharset::Ascii) {
      text += '?';
      ++pos;
      continue;
    }
    const std::optional<char32_t> cp = platform::DecodeUtf8(line, pos);
    if (cp && Printable(*cp)) {
      platform::AppendUtf8(text, *cp);
    } else {
      text += '?';
    }
  }
}

void AppendListLine(std::string& text, std::string_view line, NameCharset charset) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  AppendCleanText(text, line, charset);
  text += '\n';
}

// The entry's line with its name in the name's own characters rather than
// the screen's code page: a UTF-8 name prints as itself.
std::string ListLine(const ArchiveEntry& entry) {
  const std::string name = ShortenName(entry.StoredName.empty() ? entry.FileName : entry.StoredName);
  const std::size_t width = static_cast<std::size_t>(kEntryNameWidth);
  return name + std::string(width - std::min(width, NameLength(name)), ' ') +
         FormatEntryLine(entry).substr(width);
}

bool WriteAll(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

}  // namespace

std::string CleanListText(std::string_view text, NameCharset charset) {
  std::string clean;
  AppendCleanText(clean, text, charset);
  return clean;
}

int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err) {
  return RunListCommand(archiveName, out, err,
                        platform::TextLocaleIsUtf8() ? NameCharset::Utf8 : NameCharset::Ascii);
}

int RunListCommand(std::string_view archiveName, std::FILE* out, std::FILE* err,
                   NameCharset charset) {
  std::string text;
  text.reserve(kOutputBlock + kEntryLineWidth * 4);
  bool written = true;
  // One walk: each line is formatted as its member is read.
  const WalkResult walk = WalkArchiveEntries(archiveName, [&](const ArchiveEntry& entry) {
    AppendListLine(text, ListLine(entry), charset);
    if (text.size() >= kOutputBlock) {
      written = WriteAll(out, text) && written;
      text.clear();
    }
    return true;
  });
  if (walk.end == ListingEnd::Unreadable) {
    const std::string message = std::string("blurby: ") + kUnableToOpenArchive +
                                CleanListText(archiveName, charset) + "\n";
    std::fputs(message.c_str(), err);
    return kListUnreadable;
  }
  written = WriteAll(out, text) && written;
  written = std::fflush(out) == 0 && written;
  if (walk.end == ListingEnd::Damaged) {
    const std::string message = "blurby: " + CleanListText(archiveName, charset) +
                                ": damaged archive directory at offset " +
                                std::to_string(walk.damagedAt) + ", listing stopped after " +
                                std::to_string(walk.members) + " members\n";
    std::fputs(message.c_str(), err);
    return kListDamaged;
  }
  return written ? kListComplete : kListUnreadable;
}

}  // namespace blurby
