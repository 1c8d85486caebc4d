#include "diz/set_aside.h"

namespace blurby {

SetAsideFile SetAside(std::string_view name) {
  SetAsideFile aside;
  aside.realName = std::string(name);
  return aside;
}
bool PutBack(const SetAsideFile&) { return true; }
void DropSetAside(const SetAsideFile&) {}

}  // namespace blurby
