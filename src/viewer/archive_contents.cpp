#include "viewer/archive_contents.h"

namespace blurby {

ContentsResult ArchiveContents(const std::string&, ContentsMode) {
  ContentsResult result;
  result.failed = true;
  return result;
}

}  // namespace blurby
