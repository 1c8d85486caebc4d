#include "services/file_error.h"

#include <array>

#include "platform/dos_error.h"

namespace blurby {
namespace {

// The register, reached only through here.
int& Register() {
  static int code = 0;
  return code;
}

// Codes for DOS errors 0-32; 33 and above give 127.
constexpr std::array<int, 33> kCodeForDosError = {
    0,    // 0
    127,  // 1 invalid function
    53,   // 2 file not found
    76,   // 3 path not found
    78,   // 4 too many open files
    75,   // 5 access denied
    52,   // 6 invalid handle
    127, 127, 127, 127, 127, 127, 127, 127,  // 7-14
    77,   // 15 invalid drive
    75,   // 16 current directory
    74,   // 17 not same device
    53,   // 18 no more files
    64, 58, 61, 67, 62, 80, 81, 82, 83, 84, 73, 85, 86,  // 19-31
    87,   // 32 sharing violation
};

// Codes for a device failure by its hardware error number (DOS code - 19).
int CodeForHardwareError(int hardwareError) {
  switch (hardwareError) {
    case 0:
      return 70;  // write-protected
    case 1:
      return 68;  // unit not recognised
    case 2:
      return 71;  // drive not ready
    case 7:
      return 72;  // medium not recognised
    case 9:
      return 27;  // printer out of paper
    case 10:
      return 25;  // write fault
    case 3: case 4: case 5: case 6: case 8: case 11: case 12:
      return 57;
    default:
      return 127;
  }
}

}  // namespace

int LastFileError() { return Register(); }
void SetLastFileError(int code) { Register() = code; }
bool FileFailed() { return Register() != 0; }
void ResetLastFileError() { Register() = 0; }

int FileErrorFromDos(int dosCode) {
  if (dosCode == 0) return 0;
  if (platform::IsDeviceFailure(dosCode)) return CodeForHardwareError(dosCode - 19);
  if (dosCode < 0 || dosCode >= static_cast<int>(kCodeForDosError.size())) return 127;
  return kCodeForDosError[static_cast<std::size_t>(dosCode)];
}

int FileOpenErrorFromDos(int dosCode) {
  if (dosCode == platform::dos::kSharingViolation) return file_error::kSharingViolation;
  if (dosCode == platform::dos::kLockViolation) return file_error::kLockViolation;
  return FileErrorFromDos(dosCode);
}

}  // namespace blurby
