#pragma once
// DOS wildcard matching. A name or pattern is expanded into the 12-character
// form "BBBBBBBB.EEE" (8-character base, dot, 3-character extension) and the
// forms are compared position by position: '*' in the pattern matches
// anything, '?' anything but NUL, every other character itself.
#include <string>
#include <string_view>

namespace blurby::platform {

enum class LetterCase { Exact, Ignore };

// The 12-character form of a name or pattern. '*' fills the rest of its field
// with '*'; '.' ends the base field (a leading '.' makes the base eight '*');
// a full field skips the text up to the next '.'; missing characters are NUL.
std::string ExpandName83(std::string_view text);

// True when `name` matches `pattern` by their 12-character forms.
bool MatchName83(std::string_view pattern, std::string_view name, LetterCase letterCase);

// Matching of a pattern against a real directory name, which may be longer
// than 8.3: both are split at their last '.', and each part is compared in
// full, case-insensitively, with the same '*' and '?' rules. For an 8.3 name
// and a pattern whose parts fit 8.3 this gives exactly what MatchName83 gives;
// for longer names it keeps what the eye sees: "*.ZIP" takes my.backup.zip,
// not data.zipx, and FILE.TXT only a file whose whole name is file.txt.
bool MatchFileName(std::string_view pattern, std::string_view name);

}  // namespace blurby::platform
