#pragma once
// Saving a description as FILE_ID.DIZ in the current directory.
#include <cstdint>
#include <string>
#include <string_view>

#include "diz/description_lines.h"

namespace blurby {

// The file's bytes: every line 1 to 8 holding something other than spaces
// and NULs, exactly as held, followed by CR LF; blank lines are left out.
std::string DescriptionFileText(const DescriptionLines& lines);

// Replaces FILE_ID.DIZ with DescriptionFileText(lines): written beside it
// and renamed over it only when complete. False when it cannot be written
// (a read-only file, not a regular file, a read-only directory, a full
// disk); the old file is then as it was.
[[nodiscard]] bool WriteDescription(const DescriptionLines& lines);
// The same, giving the DOS error code (0 when written).
int WriteDescriptionFile(const DescriptionLines& lines);

inline constexpr std::string_view kWriteFailedText = "Unable to write FILE_ID.DIZ";

// The box text for a write of FILE_ID.DIZ (`bytes` long) that failed with
// `error`: the words above and why.
std::string WriteFailedText(int error, std::uint64_t bytes = 0);

// WriteDescription, and on failure a beep and a 3-second box saying why, so
// that a workflow never goes on to insert a file that does not hold the lines.
[[nodiscard]] bool SaveDescription(const DescriptionLines& lines);

}  // namespace blurby
