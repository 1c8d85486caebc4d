#pragma once
// Menu item 5: extract an archive's FILE_ID.DIZ into the current directory.
namespace blurby {
void ExtractDescription();
}
