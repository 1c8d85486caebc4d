/*
 * Keeps one running count of the bytes taken, which every call here checks or changes.
 */
#include "services/text_memory.h"

#include <algorithm>

namespace blurby {
namespace {
// The bytes taken, reached only through here.
std::int64_t& InUse() {
  static std::int64_t bytes = 0;
  return bytes;
}
}  // namespace

bool ReserveTextMemory(std::int64_t bytes) {
  if (bytes <= 0) return true;
  // Compares with what is free instead of adding first, so a huge request cannot overflow the sum.
  if (bytes > kTextMemoryBytes - InUse()) return false;
  InUse() += bytes;
  return true;
}

void ReleaseTextMemory(std::int64_t bytes) {
  if (bytes <= 0) return;
  // Capped so the count never falls below zero.
  InUse() -= std::min(bytes, InUse());
}

std::int32_t FreeTextMemory() { return static_cast<std::int32_t>(kTextMemoryBytes - InUse()); }

void ResetTextMemory() { InUse() = 0; }

}  // namespace blurby
