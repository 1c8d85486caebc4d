#pragma once
// The file-error register of the handle-based file services: 0 after success,
// a code after a failure. Each service that uses it clears it when it starts,
// so after a call it tells about that call alone.
namespace blurby {

namespace file_error {
inline constexpr int kNone = 0;
inline constexpr int kIllegalCall = 5;       // a call the services do not allow
inline constexpr int kOutOfTextMemory = 14;  // set by the viewer, not here
inline constexpr int kBadHandle = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kPastEnd = 62;          // no byte left to read
inline constexpr int kBadFileName = 64;      // empty, or longer than 64 characters
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kLineContinues = 83;    // the buffer filled before a carriage return
inline constexpr int kLockViolation = 85;
inline constexpr int kSharingViolation = 86;
}  // namespace file_error

int LastFileError();
void SetLastFileError(int code);
// True when LastFileError is not 0.
bool FileFailed();
// Back to 0, as at program start.
void ResetLastFileError();

// The register's code for a DOS error code of the file layer (never 0 for a
// failure). Device failures (19-31) are coded by their hardware error.
int FileErrorFromDos(int dosCode);
// The same for a failed open, where a refusal is told apart as a sharing or
// a lock violation.
int FileOpenErrorFromDos(int dosCode);

}  // namespace blurby
