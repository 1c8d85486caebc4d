#pragma once
// Menu item 6: remove FILE_ID.DIZ from an archive.
namespace blurby {
void DeleteDescription();
}
