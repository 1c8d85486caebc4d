#include "diz/insert_description.h"

namespace blurby {

void InsertDescription() {}

}  // namespace blurby
