#include "viewer/view_file_in_archive.h"

namespace blurby {

void ViewFileInArchive() {}

}  // namespace blurby
