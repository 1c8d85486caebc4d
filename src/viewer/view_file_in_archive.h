#pragma once
// Menu item 1: pick an archive and a member, view the member's text.
namespace blurby {
void ViewFileInArchive();
}
