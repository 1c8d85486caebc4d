#include "services/sort_strings.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace blurby {
namespace {

// Byte by byte as unsigned values over the shorter length; a prefix first.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int byBytes = std::memcmp(a.data(), b.data(), common);
    if (byBytes != 0) return byBytes;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

struct Range {
  int first;
  int last;
};

// Quicksort with the middle item of each range as pivot, driven by a stack of
// pending ranges. The larger part is stacked and the smaller sorted next, so
// the stack never holds more than log2(count) ranges.
template <typename Item, typename Compare>
void QuickSort(std::vector<Item>& list, int firstItem, int count, bool descending, Compare compare) {
  if (count < 1 || firstItem < 0 || firstItem >= static_cast<int>(list.size())) return;
  const int lastItem = firstItem + std::min(count, static_cast<int>(list.size()) - firstItem) - 1;
  auto before = [descending, &compare](const Item& a, const Item& b) {
    const int order = compare(a, b);
    return descending ? order > 0 : order < 0;
  };
  auto at = [&list](int i) -> Item& { return list[static_cast<std::size_t>(i)]; };

  std::vector<Range> pending;
  pending.push_back({firstItem, lastItem});
  while (!pending.empty()) {
    Range range = pending.back();
    pending.pop_back();
    while (range.first < range.last) {
      const Item pivot = at(range.first + (range.last - range.first) / 2);
      int i = range.first;
      int j = range.last;
      while (i <= j) {
        while (before(at(i), pivot)) ++i;
        while (before(pivot, at(j))) --j;
        if (i <= j) {
          if (i != j) std::swap(at(i), at(j));
          ++i;
          --j;
        }
      }
      // Now first..j and i..last remain; stack the larger one.
      if (j - range.first < range.last - i) {
        if (i < range.last) pending.push_back({i, range.last});
        range.last = j;
      } else {
        if (range.first < j) pending.push_back({range.first, j});
        range.first = i;
      }
    }
  }
}

}  // namespace

void SortStrings(std::vector<std::string>& list, int firstItem, int count, bool descending) {
  QuickSort(list, firstItem, count, descending,
            [](const std::string& a, const std::string& b) { return CompareBytes(a, b); });
}

void SortStrings(std::vector<FileNameItem>& list, int firstItem, int count, bool descending) {
  // The real names decide: a long name's field is cut in its middle, which
  // would put backup-2024-10 (backup~0) before backup-2024-01 (backup~1).
  // Items never filled have only their field.
  QuickSort(list, firstItem, count, descending, [](const FileNameItem& a, const FileNameItem& b) {
    if (a.realName.empty() || b.realName.empty()) return CompareBytes(a.field, b.field);
    return CompareBytes(a.realName, b.realName);
  });
}

}  // namespace blurby
