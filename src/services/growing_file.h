#pragma once
// Files still being written while they are read: a member that an archiver
// writes out for viewing. The writer registers, for the reading handle, a way
// to wait for more bytes; the text file reader calls AwaitFileBytes before it
// reads, so that a short read means the real end of the file and not bytes
// still on their way. One such file at a time; state resettable for tests.
#include <cstdint>
#include <functional>

namespace blurby {

// Called with the end (0-based offset) a reader wants to reach; returns once
// the file is that long or no more will come.
using GrowFileTo = std::function<void(std::uint64_t end)>;
// Called when the reader wants no more bytes at all.
using FileNoLongerGrows = std::function<void()>;

void WatchGrowingFile(int handle, GrowFileTo grow, FileNoLongerGrows done = {});
void ForgetGrowingFile(int handle);
// Waits, for a growing `handle`, until the file reaches `end` or has ended;
// returns at once for any other handle.
void AwaitFileBytes(int handle, std::uint64_t end);
// The reader holds all it will ever read of `handle`: the writer may stop.
void StopGrowingFile(int handle);
void ResetGrowingFiles();

}  // namespace blurby
