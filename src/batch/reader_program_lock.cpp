/*
 * Gives callers in all threads the same mutex.
 */
#include "batch/reader_program_lock.h"

namespace blurby {

std::mutex& ReaderProgramLock() {
  // Built on the first call, which C++ makes safe between threads.
  static std::mutex lock;
  return lock;
}

}  // namespace blurby
