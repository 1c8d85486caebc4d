#include "archives/list_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "archives/archive_entries.h"
#include "archives/entry_format.h"
#include "archives/format_date.h"
#include "archives/name_text.h"
#include "platform/cp437.h"
#include "services/ascii_text.h"
#include "services/name_field.h"
#include "platform/text_locale.h"

namespace blurby {

namespace {

// Output leaves in blocks of about this size.
constexpr std::size_t kOutputBlock = 64 * 1024;
// A listed date: two digits each for month, day and year.
constexpr std::size_t kListDateWidth = std::string_view(kDateTemplate).size();

// Names come from the archive (and from the user): control characters (C1
// ones too, which 8-bit terminals obey) would reach the user's terminal as
// commands, and bytes that are not UTF-8 as garbage, so each of them is shown
// as "?". So is each mark that turns the direction of the text after it
// (which makes "TXT.EXE" read as "EXE.TXT"). In a locale that is not UTF-8
// every byte of 128 or more is "?".
bool Printable(char32_t cp) {
  if (cp < 32 || cp == 127 || (cp >= 0x80 && cp <= 0x9F)) return false;
  const bool directionMark = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                             (cp >= 0x2066 && cp <= 0x2069);
  return !directionMark;
}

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

// The member's whole name (the screen's 12-character field shortens it; a
// listing for scripts never does), in `scratch` only where it differs from
// the stored name. A name whose encoding says what its bytes are goes to
// UTF-8 first; outside a UTF-8 locale each character of a code page 437
// name, one a byte, is "?".
std::string_view ShownName(const MemberName& member, NameCharset charset, std::string& scratch) {
  if (member.stored.empty()) {
    scratch = NameField(member.text);
    return scratch;
  }
  if (member.encoding != NameEncoding::Utf8WhenValid && !IsAsciiText(member.stored)) {
    if (charset == NameCharset::Ascii && member.encoding == NameEncoding::Cp437) {
      scratch = member.stored;
      for (char& c : scratch)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    } else {
      scratch = NameInUtf8(member.stored, member.encoding);
    }
    return scratch;
  }
  return member.stored;
  return scratch;
}

constexpr std::size_t kNameWidth = static_cast<std::size_t>(kEntryNameWidth);

// A name of printable ASCII goes out as it is, one character a byte: copied
// to `out`, padded to the field's width. Returns the field's end, or nullptr
// (nothing meant) for any other name.
char* PutPlainNameField(std::string_view name, char* out) {
  if (name.size() > kNameWidth) return nullptr;
  // Eight bytes a step: a byte below 32 or above 126 leaves its top bit set
  // in one of the two tests (exact for any bytes, so no byte is missed).
  // What lies past the name's end reads as spaces, which pass.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  char padded[16];
  std::memset(padded, ' ', sizeof padded);
  if (!name.empty()) std::memcpy(padded, name.data(), name.size());
  for (std::size_t at = 0; at < sizeof padded; at += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, padded + at, 8);
    const std::uint64_t below = (x - kOnes * 32) & ~x & kTops;
    const std::uint64_t above = ((x + kOnes * (127 - 126)) | x) & kTops;
    if ((below | above) != 0) return nullptr;
  }
  std::memcpy(out, padded, kNameWidth);
  return out + kNameWidth;
}

// The name's field of the line for every other name: the name cleaned, then
// spaces up to the field's width.
void AppendNameField(std::string& text, std::string_view name, NameCharset charset) {
  AppendCleanText(text, name, charset);
  text.append(kNameWidth - std::min(kNameWidth, NameLength(name)), ' ');
}

// The lines of a listing, collected into output blocks.
struct ListLines {
  ListLines(const ArchiveReader& walker, NameCharset names) : reader(walker), charset(names) {}

  const ArchiveReader& reader;
  NameCharset charset;
  std::string text;
  std::string name;  // room for a shortened name, reused for every line
  // The last date written: members of one archive often share their date.
  std::string date = kDateTemplate;
  MemberDate dateShown;

  // The current member's line, as the contents list shows it but with the
  // name in the name's own characters rather than the screen's code page (a
  // UTF-8 name prints as itself): name (12), two spaces, size (7), a space,
  // the date. Every part after the name is printable ASCII and the date ends
  // in a digit, so only the name needs cleaning and no line has trailing
  // spaces. The line is built whole and goes in at once.
  void AppendCurrentMember() {
    char line[kNameWidth + 2 + kEntrySizeWidth + 1 + kListDateWidth + 1];
    // A stored name of printable ASCII that fits goes out as it is, whatever
    // its encoding; ShownName is asked only for the others.
    const MemberName& member = reader.Name();
    char* at = member.stored.empty() ? nullptr : PutPlainNameField(member.stored, line);
    if (at == nullptr) {
      const std::string_view shown = ShownName(member, charset, name);
      at = PutPlainNameField(shown, line);
      if (at == nullptr) {
        AppendNameField(text, shown, charset);
        at = line;
      }
    }
    *at++ = ' ';
    *at++ = ' ';
    at = WriteEntrySize(at, reader.Sizes().original);
    *at++ = ' ';
    const std::string& day = DateOf(reader.Date());
    std::memcpy(at, day.data(), kListDateWidth);
    at += kListDateWidth;
    *at++ = '\n';
    text.append(line, static_cast<std::size_t>(at - line));
  }

  const std::string& DateOf(const MemberDate& when) {
    // Month 0 stands for today, which is asked each time.
    const bool same = when.month != 0 && when.month == dateShown.month &&
                      when.day == dateShown.day && when.year == dateShown.year;
    if (!same) {
      FormatDate(when.month, when.day, when.year, date);
      dateShown = when;
    }
    return date;
  }
};

bool WriteAll(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool Exists(std::string_view name) {
  struct stat look {};
  return stat(std::string(name).c_str(), &look) == 0;
}

}  // namespace

std::string UnreadableArchiveMessage(std::string_view archiveName, const WalkOutcome& outcome,
                                     NameCharset charset) {
  const std::string shown = CleanListText(archiveName, charset);
  const bool missing = (outcome.reason == WalkReason::CannotOpen && outcome.error == ENOENT) ||
                       (outcome.reason == WalkReason::UnknownType && !Exists(archiveName));
  if (missing) return "blurby: " + shown + ": no such file\n";
  if (outcome.reason == WalkReason::UnknownType) return "blurby: " + shown + ": " + kNotAnArchiveWeRead + "\n";
  return std::string("blurby: ") + kUnableToOpenArchive + shown + "\n";
}

int RunListCommands(const std::vector<std::string>& archiveNames, std::FILE* out, std::FILE* err,
                    NameCharset charset) {
  int status = kListComplete;
  const bool headed = archiveNames.size() > 1;
  for (std::size_t i = 0; i < archiveNames.size(); ++i) {
    if (headed) {
      const std::string header = std::string(i == 0 ? "" : "\n") + "==> " +
                                 CleanListText(archiveNames[i], charset) + " <==\n";
      std::fputs(header.c_str(), out);
    }
    // Messages follow the lines printed before them.
    std::fflush(out);
    status = std::max(status, RunListCommand(archiveNames[i], out, err, charset));
  }
  return status;
}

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
  // One reader for the whole listing: its buffers serve every member.
  ArchiveReader reader;
  ListLines lines(reader, charset);
  std::string& text = lines.text;
  text.reserve(kOutputBlock + kEntryLineWidth * 4);
  bool written = true;
  // One walk: each line is formatted as its member is read.
  const WalkResult walk = WalkArchiveMembers(reader, archiveName, [&] {
    lines.AppendCurrentMember();
    if (text.size() >= kOutputBlock) {
      written = WriteAll(out, text) && written;
      text.clear();
    }
    return true;
  });
  if (walk.end == ListingEnd::Unreadable) {
    std::fputs(UnreadableArchiveMessage(archiveName, reader.Outcome(), charset).c_str(), err);
    return kListUnreadable;
  }
  written = WriteAll(out, text) && written;
  written = std::fflush(out) == 0 && written;
  if (walk.end == ListingEnd::Damaged) {
    const std::string message = "blurby: " + CleanListText(archiveName, charset) +
                                ": damaged archive directory at offset " +
                                std::to_string(walk.damagedAt) + ", listing stopped after " +
                                std::to_string(walk.members) +
                                (walk.members == 1 ? " member\n" : " members\n");
    std::fputs(message.c_str(), err);
    return kListDamaged;
  }
  return written ? kListComplete : kListUnreadable;
}

}  // namespace blurby
