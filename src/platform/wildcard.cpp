/*
 * Matches names against DOS patterns in two ways. The 8.3 way expands pattern and name alike to
 * twelve characters, so one index walks both strings without a length check. The long-name way
 * splits both at their last dot into views and compares base with base, then extension with
 * extension, at any length. Case folding touches only a-z, whatever the locale.
 */
#include "platform/wildcard.h"

#include <cstddef>

namespace blurby::platform {
namespace {

constexpr std::size_t kBaseWidth = 8;
constexpr std::size_t kExtWidth = 3;

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameChar(char a, char b, LetterCase letterCase) {
  return letterCase == LetterCase::Exact ? a == b : FoldCase(a) == FoldCase(b);
}

// Position just past the next '.' at or after `pos`, or the end of the text.
std::size_t SkipPastDot(std::string_view text, std::size_t pos) {
  const std::size_t dot = text.find('.', pos);
  return dot == std::string_view::npos ? text.size() : dot + 1;
}

// Fills `width` characters of `out` from text[pos...] and returns where the
// next field starts.
std::size_t ExpandField(std::string_view text, std::size_t pos, std::size_t width, bool isBase,
                        std::string& out) {
  for (std::size_t i = 0; i < width; ++i) {
    if (pos >= text.size()) {
      out.append(width - i, '\0');
      return pos;
    }
    const char c = text[pos];
    if (c == '*') {
      out.append(width - i, '*');
      return SkipPastDot(text, pos);
    }
    if (c == '.') {
      // A dot that opens the base field acts as a wildcard: ".TXT" becomes eight '*', then TXT.
      // Any other dot pads the field with NUL.
      out.append(width - i, (isBase && i == 0) ? '*' : '\0');
      return pos + 1;
    }
    out.push_back(c);
    ++pos;
  }
  // The surplus of a full field is dropped: LONGFILENAME.TXT gives LONGFILE and resumes at TXT.
  return SkipPastDot(text, pos);
}

struct NameParts {
  std::string_view base;
  std::string_view ext;
};

NameParts SplitAtLastDot(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool MatchPart(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    // Whatever follows '*' in this part is ignored, so A*B takes AC.
    if (p == '*') return true;
    if (i >= name.size()) return false;
    if (p != '?' && !SameChar(p, name[i], LetterCase::Ignore)) return false;
  }
  return name.size() == pattern.size();
}

}  // namespace

std::string ExpandName83(std::string_view text) {
  std::string out;
  out.reserve(kBaseWidth + 1 + kExtWidth);
  const std::size_t next = ExpandField(text, 0, kBaseWidth, true, out);
  out.push_back('.');
  ExpandField(text, next, kExtWidth, false, out);
  return out;
}

bool MatchName83(std::string_view pattern, std::string_view name, LetterCase letterCase) {
  const std::string p = ExpandName83(pattern);
  const std::string n = ExpandName83(name);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '*') continue;
    if (p[i] == '?') {
      // NUL marks padding, so A?.TXT refuses A.TXT.
      if (n[i] == '\0') return false;
      continue;
    }
    // A NUL in the pattern needs one in the name too, so AB refuses ABC.
    if (!SameChar(p[i], n[i], letterCase)) return false;
  }
  return true;
}

bool MatchFileName(std::string_view pattern, std::string_view name) {
  NameParts p = SplitAtLastDot(pattern);
  // A pattern that starts with its only dot (".ZIP") has a base of all '*'.
  if (p.base.empty() && !pattern.empty() && pattern.front() == '.') p.base = "*";
  const NameParts n = SplitAtLastDot(name);
  // A lone "*" has an empty extension, so it takes README but not README.TXT.
  return MatchPart(p.base, n.base) && MatchPart(p.ext, n.ext);
}

}  // namespace blurby::platform
