#pragma once
// Menu item 3: edit the FILE_ID.DIZ of an archive in place.
namespace blurby {
void EditArchiveDescription();
}
