#include "batch/foreign_listing.h"

#include <ctime>

#include "batch/library_archive.h"
#include "platform/cp437.h"

namespace blurby {

namespace {

bool ValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!platform::DecodeUtf8(text, pos)) return false;
  }
  return true;
}

// The time as the user's clock shows it: tar, cpio, ISO 9660, 7z and RAR 5
// store seconds since 1970, RAR 4 and cabinet a local date that libarchive
// turned into those seconds, which this turns back.
StoredTime TimeOf(const LibraryMember& member) {
  StoredTime time;
  if (!member.hasTime) return time;
  const std::time_t seconds = static_cast<std::time_t>(member.modified);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  time.hasTime = true;
  time.valid = true;
  return time;
}

MemberKind KindOf(const LibraryMember& member) {
  if (member.regular) return MemberKind::File;
  if (member.directory) return MemberKind::Directory;
  return MemberKind::Other;
}

}  // namespace

MemberListing ListForeignArchive(const std::string& path, BatchFormat format) {
  MemberListing listing;
  listing.format = format;
  const LibraryListing read = ListWithLibrary(path);
  switch (read.end) {
    case LibraryEnd::Complete: listing.status = ListingStatus::Complete; break;
    case LibraryEnd::Damaged:
      // Names encrypted with the data (7z -mhe) are no damage: nothing can
      // be read without the password.
      listing.status = read.members.empty() && read.problem.find("ncrypt") != std::string::npos
                           ? ListingStatus::Unreadable
                           : ListingStatus::Damaged;
      break;
    case LibraryEnd::Unreadable:
      // A file that opens but that no format here takes is no archive.
      listing.status = read.error != 0 ? ListingStatus::Unreadable : ListingStatus::NotAnArchive;
      listing.error = read.error;
      break;
  }
  listing.members.reserve(read.members.size());
  for (const LibraryMember& member : read.members) {
    ListedMember listed;
    listed.index = member.index;
    listed.storedName = member.name;
    if (ValidUtf8(member.name)) {
      listed.displayName = member.name;
    } else {
      listed.displayName = platform::Cp437ToUtf8(member.name);
      listed.nameLossy = true;
    }
    listed.size = member.size;
    listed.packedSize = 0;
    listed.time = TimeOf(member);
    listed.kind = KindOf(member);
    listed.encrypted = member.encrypted;
    listing.members.push_back(std::move(listed));
  }
  return listing;
}

}  // namespace blurby
