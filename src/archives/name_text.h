#pragma once
// A member's stored name read as its encoding says: the screen's field of it,
// and its characters as UTF-8 for text that leaves the program.
#include <cstddef>
#include <string>
#include <string_view>

#include "archives/name_encoding.h"
#include "services/name_field.h"

namespace blurby {

// The field of `width` code page 437 cells that shows `name` (NameField):
// a Cp437 name byte for byte, a Utf8 name with '?' for each byte that is not
// UTF-8, a Utf8WhenValid name as NameField draws any name.
std::string EntryNameField(std::string_view name, NameEncoding encoding,
                           std::size_t width = kShortNameWidth);

// `name` with its characters in UTF-8 where its encoding says what they are:
// in a Cp437 name each byte of 128 or more as its glyph, in a Utf8 name each
// byte that is not UTF-8 as '?'. Bytes below 128, and every byte of a
// Utf8WhenValid name, stay as they are.
std::string NameInUtf8(std::string_view name, NameEncoding encoding);

}  // namespace blurby
