#pragma once
// The archive picker: the archives of the default type in the current
// directory, sorted by name, offered in a small list at the right.
#include <string>

namespace blurby {

struct PickedArchive {
  std::string name;        // the whole real file name (the list shows 12 characters)
  bool cancelled = true;   // Esc, or no archive of the default type
};

// Shows "No ZIP files in this directory" (or ARJ) for 3 seconds and returns
// cancelled when there is none; the screen is as before when it returns.
PickedArchive PickArchive();

}  // namespace blurby
