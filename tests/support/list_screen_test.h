#pragma once
// A fixture for the archive and member lists: the screen is remembered as the
// menu leaves it, and the frame in which a list waited is found by its prompt.
#include <string>
#include <string_view>

#include "platform/video.h"
#include "support/archive_workspace.h"

namespace blurby::test {

class ListScreenTest : public ArchiveWorkspace {
 protected:
  void SetUp() override;
  // The screen while the list with this status prompt waited for its last key.
  const platform::VideoMemory& ListFrame(std::string_view prompt);
  // The screen and the popup stack are as they were before the list opened.
  void ExpectScreenAsBefore();

  std::string before;
};

}  // namespace blurby::test
