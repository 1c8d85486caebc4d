#pragma once
// A one-line text for a box or prompt, made of the program's own words and
// of names (files, archives, members). When the text is too long for its
// place, only the names are shortened, each cut in its middle so that both
// its ends stay; the words always show whole.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {

class BoxText {
 public:
  BoxText() = default;
  // A text of words only: plain texts convert, so every box takes them.
  BoxText(std::string_view words) { Words(words); }
  BoxText(const std::string& words) { Words(words); }
  BoxText(const char* words) { Words(words); }

  // Adds words (code page 437 bytes), shown whole.
  BoxText& Words(std::string_view words);
  // Adds a name as it is stored (UTF-8 or DOS bytes), the part that gives way.
  BoxText& Name(std::string_view name);

  // The code page 437 text for a place of `width` characters: the words
  // whole and the names drawn as NameOnScreen does, the longest names
  // shortened first (ShortenName) until the whole fits. Only when the words
  // alone are too long is the end of the text cut off.
  std::string Fit(std::size_t width) const;

 private:
  struct Part {
    std::string text;
    bool isName = false;
  };
  std::vector<Part> parts_;
};

// prefix + name + suffix: the usual shape of a box that names one file.
BoxText WithName(std::string_view prefix, std::string_view name, std::string_view suffix = {});

}  // namespace blurby
