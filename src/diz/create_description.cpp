#include "diz/create_description.h"

namespace blurby {

void CreateDescription() {}

}  // namespace blurby
