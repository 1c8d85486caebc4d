#pragma once
// Whether the user's locale takes text as UTF-8 (its character type, as the
// environment sets it: LC_ALL, LC_CTYPE, LANG).
namespace blurby::platform {

bool TextLocaleIsUtf8();

}  // namespace blurby::platform
