#include "diz/delete_description.h"

namespace blurby {

void DeleteDescription() {}

}  // namespace blurby
