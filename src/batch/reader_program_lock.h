#pragma once
// The turn of the reader programs (lhasa, arj, nomarch, unar and lsar) that
// write members out for the script modes: one runs at a time, whichever
// thread asks, since the signal clean-up (platform/signal_cleanup.h) knows
// one child, which a fatal signal must end. Archives read through libarchive
// go on in parallel meanwhile.
#include <mutex>

namespace blurby {

std::mutex& ReaderProgramLock();

}  // namespace blurby
