#include "batch/foreign_listing.h"

namespace blurby {

MemberListing ListForeignArchive(const std::string& /*path*/, BatchFormat format) {
  MemberListing listing;
  listing.format = format;
  listing.status = ListingStatus::NotAnArchive;
  return listing;
}

}  // namespace blurby
