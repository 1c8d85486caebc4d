/*
 * Lays out one archive's entry for a board program's list as CR LF lines in a single string.
 * BoardEntry cleans the name and each description line through BoardLine first, so the three
 * layouts meet no tabs or control characters. Nothing is kept between calls, and widths are
 * counted in bytes of the stored encoding.
 */
#include "batch/board_lists.h"

#include <cstdio>

#include "batch/description_text.h"

namespace blurby {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kNameField = 12;

std::string_view TrimEnd(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
  text = TrimEnd(text);
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string Quoted(const std::string& name) {
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// A name already at the width or over it passes uncut: "A.ZIP" gains 7 spaces, a 15-byte name
// none.
std::string Padded(std::string name) {
  if (name.size() < kNameField) name.append(kNameField - name.size(), ' ');
  return name;
}

void AddLine(std::string& out, std::string_view line) {
  out += TrimEnd(line);
  out += kLineEnd;
}

}  // namespace

std::optional<BoardList> BoardListNamed(std::string_view name) {
  std::string lower(name);
  // Folds ASCII letters only, so the match does not depend on the locale.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "files.bbs") return BoardList::FilesBbs;
  if (lower == "pcboard") return BoardList::PcBoard;
  if (lower == "descript.ion") return BoardList::DescriptIon;
  return std::nullopt;
}

std::string BoardEntry(BoardList list, const BoardArchive& archive) {
  // Cleaning comes before quoting, so a tab in the name is already a space when Quoted looks for
  // one.
  const std::string name = BoardLine(archive.name);
  std::vector<std::string> lines;
  for (const std::string& line : archive.lines) lines.push_back(BoardLine(line));
  std::string out;
  switch (list) {
    case BoardList::FilesBbs: {
      AddLine(out, Padded(Quoted(name)) + " " + (lines.empty() ? std::string() : lines.front()));
      // A blank line keeps its indent: it goes on the entry above.
      for (std::size_t i = 1; i < lines.size(); ++i) {
        if (TrimEnd(lines[i]).empty()) {
          out += std::string(13, ' ');
          out += kLineEnd;
        } else {
          AddLine(out, std::string(13, ' ') + lines[i]);
        }
      }
      break;
    }
    case BoardList::PcBoard: {
      char fields[64];
      std::snprintf(fields, sizeof fields, " %8llu  %02d-%02d-%02d  ", static_cast<unsigned long long>(archive.size),
                    archive.month, archive.day, archive.year % 100);
      AddLine(out, Padded(name) + fields + (lines.empty() ? std::string() : lines.front()));
      for (std::size_t i = 1; i < lines.size(); ++i) AddLine(out, std::string(31, ' ') + "| " + lines[i]);
      break;
    }
    case BoardList::DescriptIon: {
      std::string joined;
      for (const std::string& line : lines) {
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += trimmed;
      }
      // A description of blank lines only ends here too, and the entry stays empty.
      if (joined.empty()) break;
      AddLine(out, Quoted(name) + " " + joined);
      break;
    }
  }
  return out;
}

}  // namespace blurby
