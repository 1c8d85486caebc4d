#pragma once
// The text memory: one budget for the text the viewer holds (window lines and
// the line being joined from pieces). A reader takes bytes before it grows a
// text and gives them back when it drops it; FreeTextMemory tells what is
// left, and the viewer stops reading when that falls below its floor.
//
// The budget is 16 MiB: a line of several megabytes still views, while a
// file without carriage returns (read as one line) is stopped long before it
// could use up the machine's memory.
#include <cstdint>

namespace blurby {

inline constexpr std::int32_t kTextMemoryBytes = 16 * 1024 * 1024;

// Takes `bytes` from the budget; false (and nothing taken) when fewer are free.
bool ReserveTextMemory(std::int64_t bytes);
// Gives back bytes taken earlier; never more than are in use.
void ReleaseTextMemory(std::int64_t bytes);
std::int32_t FreeTextMemory();
// All of it free again, as at program start.
void ResetTextMemory();

// Bytes of text memory held for one text; given back when it goes out of scope.
class TextMemoryLease {
 public:
  TextMemoryLease() = default;
  ~TextMemoryLease() { Clear(); }
  TextMemoryLease(const TextMemoryLease&) = delete;
  TextMemoryLease& operator=(const TextMemoryLease&) = delete;
  TextMemoryLease(TextMemoryLease&& other) noexcept : held_(other.held_) { other.held_ = 0; }
  TextMemoryLease& operator=(TextMemoryLease&& other) noexcept {
    if (this != &other) {
      Clear();
      held_ = other.held_;
      other.held_ = 0;
    }
    return *this;
  }

  // Holds `bytes` more; false when the budget has not that many free.
  bool Grow(std::int64_t bytes) {
    if (!ReserveTextMemory(bytes)) return false;
    held_ += bytes;
    return true;
  }
  void Clear() {
    ReleaseTextMemory(held_);
    held_ = 0;
  }
  std::int64_t held() const { return held_; }

 private:
  std::int64_t held_ = 0;
};

}  // namespace blurby
