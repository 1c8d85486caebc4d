#include "platform/text_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace blurby::platform {

bool TextLocaleIsUtf8() {
  // Only the character type is taken from the environment; numbers and the
  // rest keep the "C" rules the program's output depends on.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace blurby::platform
