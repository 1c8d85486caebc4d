#include "diz/edit_archive_description.h"

namespace blurby {

void EditArchiveDescription() {}

}  // namespace blurby
