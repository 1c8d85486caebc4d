#include "services/text_memory.h"

#include <algorithm>

namespace blurby {
namespace {
std::int64_t textMemoryInUse = 0;
}

bool ReserveTextMemory(std::int64_t bytes) {
  if (bytes <= 0) return true;
  if (bytes > kTextMemoryBytes - textMemoryInUse) return false;
  textMemoryInUse += bytes;
  return true;
}

void ReleaseTextMemory(std::int64_t bytes) {
  if (bytes <= 0) return;
  textMemoryInUse -= std::min(bytes, textMemoryInUse);
}

std::int32_t FreeTextMemory() { return static_cast<std::int32_t>(kTextMemoryBytes - textMemoryInUse); }

void ResetTextMemory() { textMemoryInUse = 0; }

}  // namespace blurby
