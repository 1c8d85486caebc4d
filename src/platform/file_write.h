#pragma once
// Writing a whole file at once, with the file layer's DOS semantics: names are
// matched case-insensitively and read-only (owner's write bit clear) is
// refused even for root.
#include <string_view>

namespace blurby::platform {

// Makes `name` hold exactly `bytes`. A missing file is created as an ordinary
// file; an existing one (in any letter case) is emptied and rewritten under
// its own spelling. A read-only file, a directory or anything but a regular
// file is refused with 5 and left alone. When a write fails part-way the
// partial file is removed. Returns 0 or the DOS error code.
int WriteWholeFile(std::string_view name, std::string_view bytes);

}  // namespace blurby::platform
