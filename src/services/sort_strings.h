#pragma once
// In-place sort of consecutive list items, compared byte by byte as unsigned
// values, a prefix before the longer text.
#include <string>
#include <vector>

#include "services/file_names.h"

namespace blurby {

// Sorts items firstItem .. firstItem + count - 1 (ascending, or descending),
// by exchanging items. A count below 1 changes nothing; items beyond the list
// are never touched. Equal texts may end in either order.
void SortStrings(std::vector<std::string>& list, int firstItem, int count, bool descending);
// The same for a name list, by each item's field, and by the real name where
// two fields are equal (long names cut to 12 characters); each item moves
// whole, so its real name stays with it.
void SortStrings(std::vector<FileNameItem>& list, int firstItem, int count, bool descending);

}  // namespace blurby
