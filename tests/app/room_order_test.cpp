// The folders of src/ are rooms stacked in one order, and a file includes only
// its own room and the rooms below it. These tests read every #include "..."
// of src/ and name each one that runs up, or into a folder that is no room.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {
namespace {

// The one statement of the order, bottom to top.
constexpr std::array<std::string_view, 7> kRoomsBottomUp = {
    "platform", "services", "shell", "archives", "diz", "viewer", "app"};

std::optional<std::size_t> RoomLevel(std::string_view room) {
  const auto* found = std::find(kRoomsBottomUp.begin(), kRoomsBottomUp.end(), room);
  if (found == kRoomsBottomUp.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kRoomsBottomUp.begin());
}

// The first folder of a path under src/; empty for a file directly in src/.
std::string FirstFolder(std::string_view path) {
  const std::size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// One line per include of `text` that the file `path` (relative to src/) may
// not make. An include without a folder names a file beside the includer.
std::vector<std::string> WrongIncludes(const std::string& path, const std::string& text) {
  std::vector<std::string> wrong;
  const std::string room = FirstFolder(path);
  const std::optional<std::size_t> level = RoomLevel(room);
  if (!level) {
    wrong.push_back("src/" + path + ": not in a room");
    return wrong;
  }
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) continue;
    const std::string included = match[1];
    const std::string target = included.find('/') == std::string::npos ? room : FirstFolder(included);
    const std::optional<std::size_t> targetLevel = RoomLevel(target);
    if (!targetLevel) {
      wrong.push_back("src/" + path + " includes \"" + included + "\": " + target + "/ is no room");
    } else if (*targetLevel > *level) {
      wrong.push_back("src/" + path + " includes \"" + included + "\": " + target + "/ is above " +
                      room + "/");
    }
  }
  return wrong;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

TEST(RoomOrder, EveryIncludeOfSrcRunsDownhill) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(BLURBY_SOURCE_DIR) / "src";
  std::vector<std::string> wrong;
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h" && extension != ".inc") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> found =
        WrongIncludes(fs::relative(entry.path(), src).generic_string(), text.str());
    wrong.insert(wrong.end(), found.begin(), found.end());
    ++files;
  }
  EXPECT_GT(files, 100u);  // the walk found the tree
  EXPECT_EQ(Joined(wrong), "");
}

// The check itself: what it lets through and what it names.
TEST(RoomOrder, NamesEachIncludeThatRunsUpOrLeavesTheRooms) {
  struct Case {
    std::string path, text;
    std::string wrong;  // the lines the check writes; empty where all is well
  };
  const Case cases[] = {
      {"diz/a.cpp", "#include \"diz/a.h\"\n#include \"shell/b.h\"\n#include \"platform/c.h\"\n", ""},
      {"platform/a.cpp", "#include \"table.inc\"\n#include <string>\n", ""},
      {"app/a.cpp", "#include \"viewer/v.h\"\n#include \"platform/p.h\"\n", ""},
      {"archives/a.cpp", "#include \"archives/a.h\"\n#include \"diz/d.h\"\n",
       "src/archives/a.cpp includes \"diz/d.h\": diz/ is above archives/\n"},
      {"services/a.h", "  #  include \"app/app.h\"  // why not\n",
       "src/services/a.h includes \"app/app.h\": app/ is above services/\n"},
      {"shell/a.cpp", "#include \"support/harness.h\"\n",
       "src/shell/a.cpp includes \"support/harness.h\": support/ is no room\n"},
      {"main.cpp", "#include \"app/app.h\"\n", "src/main.cpp: not in a room\n"},
      {"viewer/a.cpp", "// #include \"app/app.h\" once, in a comment\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(WrongIncludes(c.path, c.text)), c.wrong) << c.path;
}

}  // namespace
}  // namespace blurby
