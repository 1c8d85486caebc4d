#pragma once
// DOS error codes as the file layer reports them. Device failures (the ones a
// DOS critical-error handler would have seen) are 19 + the hardware error
// number, so 19..31 always means "the device failed", never a plain refusal.
#include <cstdint>

namespace blurby::platform {

namespace dos {
inline constexpr int kSuccess = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kInvalidAccess = 12;
inline constexpr int kNoMoreFiles = 18;
// Device failures: 19 + hardware error number.
inline constexpr int kWriteProtected = 19;   // hardware error 0
inline constexpr int kUnknownUnit = 20;      // 1
inline constexpr int kDriveNotReady = 21;    // 2
inline constexpr int kWriteFault = 29;       // 10
inline constexpr int kReadFault = 30;        // 11
inline constexpr int kGeneralFailure = 31;   // 12
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
inline constexpr int kDiskFull = 39;
}  // namespace dos

inline constexpr bool IsDeviceFailure(int dosCode) { return dosCode >= 19 && dosCode <= 31; }

// Which kind of call failed; an I/O error reads as a read or a write fault.
enum class FileCall { Open, Read, Write, Other };

// The DOS code for a Linux errno; never 0 for a nonzero errno.
// ENOENT maps to file not found: callers that know the directory is missing
// report path not found themselves.
int DosErrorFromErrno(int err, FileCall call);

}  // namespace blurby::platform
