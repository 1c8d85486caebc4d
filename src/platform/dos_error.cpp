/*
 * Translates errno values into DOS codes with a single switch, in which the kind of call matters
 * for EIO alone. Several errno values share one code, so the original cannot be recovered from the
 * result.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace blurby::platform {

int DosErrorFromErrno(int err, FileCall call) {
  switch (err) {
    case 0:
      return dos::kSuccess;
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOMEM:
      return dos::kInsufficientMemory;
    case EROFS:
      return dos::kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return dos::kDriveNotReady;
    // A read gives 30, a write 29 and other calls 31, all inside the device failure range.
    case EIO:
      if (call == FileCall::Read) return dos::kReadFault;
      if (call == FileCall::Write) return dos::kWriteFault;
      return dos::kGeneralFailure;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return dos::kDiskFull;
    case EWOULDBLOCK:
      return dos::kLockViolation;
    // An errno not listed becomes 31, so IsDeviceFailure is true for it.
    default:
      return dos::kGeneralFailure;
  }
}

}  // namespace blurby::platform
