#pragma once
// One archive's directory as the script modes see it, whatever the format:
// every member in directory order with what its header says, and how the
// reading of the directory ended.
#include <cstdint>
#include <string>
#include <vector>

#include "batch/archive_format.h"

namespace blurby {

// A date and time as the header stores it; fields that the format does not
// store are 0 (DOS dates have no seconds below 2, no zone). `valid` is false
// for a date that cannot be (month 0, day 32, ...).
struct StoredTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool hasTime = false;  // the header stores a time of day
  bool valid = false;
};

enum class MemberKind { File, Directory, Link, Other };

struct ListedMember {
  std::size_t index = 0;    // 0-based position in the directory, as listed
  std::string storedName;   // the name's bytes as stored (path separators '/')
  std::string displayName;  // the name decoded to UTF-8 (may have lost bytes)
  bool nameLossy = false;   // decoding changed or lost something
  std::uint64_t size = 0;   // original (unpacked) size
  std::uint64_t packedSize = 0;
  StoredTime time;
  MemberKind kind = MemberKind::File;
  bool encrypted = false;   // when the header says so
  std::string method;       // the packing method when the format names one (LZH "-lh5-")
};

enum class ListingStatus {
  Complete,     // every member was read
  Damaged,      // the directory is damaged; `members` holds those before the damage
  Unreadable,   // the file could not be opened or read (`error` has the system's code)
  NotAnArchive, // no format this program reads
};

struct MemberListing {
  BatchFormat format = BatchFormat::None;
  ListingStatus status = ListingStatus::Unreadable;
  int error = 0;
  std::int64_t damagedAt = 0;  // Damaged: where the walk stopped, when known
  std::vector<ListedMember> members;
};

}  // namespace blurby
