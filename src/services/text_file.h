#pragma once
// Reading text files by handle, line by line or in pieces of long lines, at
// any position. Every call here clears LastFileError when it starts and leaves
// its failure code there (services/file_error.h); nothing stops the program.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/file_error.h"
#include "services/text_memory.h"

namespace blurby {

inline constexpr int kFailedOpen = -1;

// Opens an existing file for reading and writing (it is never written), so a
// read-only file is refused with 75. Returns the handle, or -1 with the code
// in LastFileError: 64 for an empty name or one longer than 64 characters
// (without touching the disk), 53 not found, 76 path not found, ...
int FileOpen(std::string_view name);
// Handles 0-4 (the standard handles) are refused with 52 and stay open.
void FileClose(int handle);
// True when no byte is left at the read position, or the test read failed
// (then with its code). The read position does not move.
bool FileAtEnd(int handle);
// The next line, or the next piece of a long one, read into `buffer`'s
// storage (its length is the most bytes taken at once; it must not be empty).
// A carriage return followed by a line feed, a lone carriage return and a
// lone line feed each end the line, and the line end is skipped. A ^Z at the
// end of the result is dropped. Codes: 83 when the buffer filled without a
// line end (more of the line follows), 62 when no byte was left, 0 otherwise
// (including a last line without a line end).
std::string FileReadLine(int handle, std::string& buffer);
// The same; `taken` receives how many bytes of the file the call moved past
// (the text, a dropped ^Z and the line end), 0 after a failure.
std::string FileReadLine(int handle, std::string& buffer, std::size_t& taken);
// Moves the read position to the 0-based offset `position`, taken unsigned;
// beyond the end is allowed. Handle 0 is refused with 52.
void FileSeek(int handle, std::uint32_t position);

}  // namespace blurby
