#include "diz/extract_description.h"

namespace blurby {

void ExtractDescription() {}

}  // namespace blurby
