#pragma once
// Menu item 4: put the FILE_ID.DIZ of the current directory into an archive.
namespace blurby {
void InsertDescription();
}
