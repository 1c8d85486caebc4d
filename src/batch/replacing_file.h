#pragma once
// Output for `-o FILE`: written to a new file beside FILE and renamed over it
// only once complete, so that FILE is either the old file or the whole new
// one, and a failed write (a full device, a directory of that name) leaves
// the old one as it was.
#include <string>
#include <string_view>

namespace blurby {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the new file unless Commit() succeeded.
  ~ReplacingFile();

  // Makes the new file beside `target` (beside the file a link names, which
  // is the one replaced); 0, the system's error code, or kNotRegularFile for a
  // target that is a device, fifo or the like, which is never replaced.
  static constexpr int kNotRegularFile = -1;
  int Open(const std::string& target);
  // Appends; the first failure is kept and later writes do nothing.
  void Write(std::string_view bytes);
  // Flushes it to the device and renames it over the target; 0 or the
  // system's error code of the first failure.
  int Commit();

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

}  // namespace blurby
