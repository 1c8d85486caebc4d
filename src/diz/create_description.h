#pragma once
// Menu item 2: type a new description, save it and offer to insert it.
namespace blurby {
void CreateDescription();
}
