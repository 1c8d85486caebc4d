#pragma once
// Saving a description as FILE_ID.DIZ in the current directory.
#include <string>
#include <string_view>

#include "diz/description_lines.h"

namespace blurby {

// The file's bytes: every line 1 to 8 holding something other than spaces
// and NULs, exactly as held, followed by CR LF; blank lines are left out.
std::string DescriptionFileText(const DescriptionLines& lines);

// Replaces FILE_ID.DIZ with DescriptionFileText(lines). False when the old
// file could not be deleted or the new one not written completely; then no
// FILE_ID.DIZ with other lines than these is left behind by this call (an old
// one that could not be deleted stays as it was).
[[nodiscard]] bool WriteDescription(const DescriptionLines& lines);

inline constexpr std::string_view kWriteFailedText = "Unable to write FILE_ID.DIZ";

// WriteDescription, and on failure a beep and a 3-second box saying so, so
// that a workflow never goes on to insert a file that does not hold the lines.
[[nodiscard]] bool SaveDescription(const DescriptionLines& lines);

}  // namespace blurby
