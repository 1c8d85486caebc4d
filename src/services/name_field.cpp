#include "services/name_field.h"

#include <algorithm>
#include <map>
#include <set>
#include <optional>

#include "platform/cp437.h"

namespace blurby {

namespace {

constexpr char kCut = '~';
constexpr char kNoGlyph = '?';

// Nearly every name is plain ASCII: it is valid UTF-8 with one character per
// byte, which spares the decoding.
bool IsAscii(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool IsUtf8(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();)
    if (!platform::DecodeUtf8(name, pos)) return false;
  return true;
}

// How a name splits into characters: one a byte, or one a UTF-8 sequence.
bool CountsBytes(std::string_view name) { return IsAscii(name) || !IsUtf8(name); }

// Where character `index` of `name` starts (the name's end past its last).
std::size_t CharacterStart(std::string_view name, std::size_t index, bool bytes) {
  if (bytes) return std::min(index, name.size());
  std::size_t pos = 0;
  for (std::size_t i = 0; i < index && pos < name.size(); ++i) platform::DecodeUtf8(name, pos);
  return pos;
}

std::size_t CharacterCount(std::string_view name, bool bytes) {
  if (bytes) return name.size();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < name.size(); platform::DecodeUtf8(name, pos)) ++count;
  return count;
}

}  // namespace

std::size_t NameLength(std::string_view name) { return CharacterCount(name, CountsBytes(name)); }

namespace {

std::string Shorten(std::string_view name, std::size_t width, bool bytes) {
  const std::size_t length = CharacterCount(name, bytes);
  if (length <= width) return std::string(name);
  if (width == 0) return {};
  const std::size_t head = width / 2;
  const std::size_t tail = width - 1 - head;
  std::string shortened(name.substr(0, CharacterStart(name, head, bytes)));
  shortened += kCut;
  shortened += name.substr(CharacterStart(name, length - tail, bytes));
  return shortened;
}

}  // namespace

std::string ShortenName(std::string_view name, std::size_t width) {
  // No name of `width` bytes or fewer has more than `width` characters.
  if (name.size() <= width) return std::string(name);
  return Shorten(name, width, CountsBytes(name));
}

std::string ShortenCp437Name(std::string_view name, std::size_t width) {
  if (name.size() <= width) return std::string(name);
  return Shorten(name, width, true);
}

std::string NameOnScreen(std::string_view name) {
  if (IsAscii(name) || !IsUtf8(name)) return std::string(name);
  std::string drawn;
  drawn.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t cp = *platform::DecodeUtf8(name, pos);
    if (cp < 0x80) {
      drawn += static_cast<char>(cp);
    } else {
      const std::optional<std::uint8_t> glyph = platform::UnicodeToCp437(cp);
      drawn += glyph ? static_cast<char>(*glyph) : kNoGlyph;
    }
  }
  return drawn;
}

std::string NameField(std::string_view name, std::size_t width) {
  // Shortening comes first because it needs the UTF-8 bytes; drawing then leaves one byte per
  // character, so resize only adds spaces.
  std::string field = NameOnScreen(ShortenName(name, width));
  field.resize(width, ' ');
  return field;
}

std::string Cp437NameField(std::string_view name, std::size_t width) {
  std::string field = ShortenCp437Name(name, width);
  field.resize(width, ' ');
  return field;
}

namespace {

// A name split into its characters (each a byte, or a UTF-8 sequence).
std::vector<std::string_view> Characters(std::string_view name) {
  const bool bytes = CountsBytes(name);
  std::vector<std::string_view> characters;
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    if (bytes) {
      ++pos;
    } else {
      platform::DecodeUtf8(name, pos);
    }
    characters.push_back(name.substr(start, pos - start));
  }
  return characters;
}

std::string Joined(const std::vector<std::string_view>& characters, std::size_t from, std::size_t count) {
  std::string text;
  for (std::size_t i = from; i < from + count && i < characters.size(); ++i) text += characters[i];
  return text;
}

// First 4, "~", `middle`, "~", last 4: 12 characters or fewer.
std::string Marked(const std::vector<std::string_view>& characters, const std::string& middle,
                   std::size_t middleLength) {
  constexpr std::size_t kHead = 4;
  constexpr std::size_t kTail = 4;
  constexpr std::size_t kRoom = kShortNameWidth - 2 - kTail;  // for the head and the middle
  const std::size_t head = std::min(kHead, kRoom - std::min(middleLength, kRoom));
  return Joined(characters, 0, head) + kCut + middle + kCut +
         Joined(characters, characters.size() - kTail, kTail);
}

// Where `a` first differs from `b`, in bytes.
std::size_t FirstDifference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// Indexes of the forms that look like another form, grouped by their look.
std::vector<std::vector<std::size_t>> AlikeGroups(const std::vector<std::string>& forms) {
  std::map<std::string, std::vector<std::size_t>> byLook;
  for (std::size_t i = 0; i < forms.size(); ++i) byLook[NameOnScreen(forms[i])].push_back(i);
  std::vector<std::vector<std::size_t>> groups;
  for (auto& [look, members] : byLook)
    if (members.size() > 1) groups.push_back(std::move(members));
  return groups;
}

}  // namespace

std::vector<std::string> DistinctShortNames(std::span<const std::string> names) {
  std::vector<std::string> forms;
  forms.reserve(names.size());
  std::vector<bool> shortened;
  for (const std::string& name : names) {
    forms.push_back(ShortenName(name));
    shortened.push_back(NameLength(name) > kShortNameWidth);
  }
  // Alike shortened names: the two characters that tell each apart. The
  // latest place where a name first differs from another of its group is
  // where it differs from a neighbour in sorted order, so a group of any
  // size takes one sort.
  for (std::vector<std::size_t> group : AlikeGroups(forms)) {
    std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t k = 0; k < group.size(); ++k) {
      const std::size_t i = group[k];
      if (!shortened[i]) continue;
      std::size_t differsAt = 0;  // in bytes
      if (k > 0) differsAt = std::max(differsAt, FirstDifference(names[i], names[group[k - 1]]));
      if (k + 1 < group.size()) differsAt = std::max(differsAt, FirstDifference(names[i], names[group[k + 1]]));
      const std::vector<std::string_view> mine = Characters(names[i]);
      // The character that holds that byte.
      std::size_t differs = 0;
      for (std::size_t bytes = 0; differs < mine.size() && bytes + mine[differs].size() <= differsAt; ++differs)
        bytes += mine[differs].size();
      differs = std::min(differs, mine.size() - 1);
      const std::size_t from = differs == 0 ? 0 : differs - 1;
      forms[i] = Marked(mine, Joined(mine, from, 2), 2);
    }
  }
  // Still alike: numbered in name order, one count for the whole list, a
  // number skipped where its form would look like another name's.
  std::vector<std::size_t> numbered;
  for (const std::vector<std::size_t>& group : AlikeGroups(forms))
    for (std::size_t i : group)
      if (shortened[i]) numbered.push_back(i);
  if (numbered.empty()) return forms;
  std::sort(numbered.begin(), numbered.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  std::vector<bool> renumbered(names.size(), false);
  for (std::size_t i : numbered) renumbered[i] = true;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < forms.size(); ++i)
    if (!renumbered[i]) taken.insert(NameOnScreen(forms[i]));
  std::size_t next = 1;
  for (std::size_t i : numbered) {
    const std::vector<std::string_view> characters = Characters(names[i]);
    std::string form;
    do {
      const std::string number = std::to_string(next++);
      form = Marked(characters, number, number.size());
    } while (!taken.insert(NameOnScreen(form)).second);
    forms[i] = std::move(form);
  }
  return forms;
}

}  // namespace blurby
