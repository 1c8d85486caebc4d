#include "diz/pick_archive.h"

namespace blurby {

PickedArchive PickArchive() { return {}; }

}  // namespace blurby
