#include "batch/foreign_listing.h"

namespace blurby {

ArchiveListing ListForeignArchive(const std::string& /*path*/, BatchFormat format) {
  ArchiveListing listing;
  listing.format = format;
  listing.status = ListingStatus::NotAnArchive;
  return listing;
}

}  // namespace blurby
