#pragma once
// How the stored bytes of a member's name are read: which characters they are.
// Utf8: the name is UTF-8, bytes that are not are shown as '?'. Cp437: every
// byte is a code page 437 glyph, whatever UTF-8 the bytes may happen to form.

namespace blurby {

enum class NameEncoding { Utf8WhenValid, Cp437, Utf8 };  // Utf8WhenValid: today's rule

}  // namespace blurby
