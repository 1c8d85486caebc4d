// The folders of src/ are rooms stacked in one order, and a file includes only
// its own room and the rooms below it; no two files of one room include each
// other. These tests read every #include "..." of src/ and name each one that
// runs up or into a folder that is no room, and each pair of files (a header
// and its .cpp count as one) that include each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace blurby {
namespace {

// The one statement of the order, bottom to top.
constexpr std::array<std::string_view, 8> kRoomsBottomUp = {
    "platform", "services", "archives", "shell", "diz", "viewer", "batch", "app"};

// Files that include each other today, each pair once and in name order,
// until their rework lands; no other pair may.
const std::set<std::pair<std::string, std::string>> kKnownMutualIncludes = {};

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

static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");

// Every #include "..." of `text`, as written.
std::vector<std::string> IncludesOf(const std::string& text) {
  std::vector<std::string> included;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_search(line, match, kInclude)) included.push_back(match[1]);
  }
  return included;
}

// A path under src/ without its extension: "diz/run_command" for both
// diz/run_command.h and diz/run_command.cpp.
std::string FileStem(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
  return std::string(path.substr(0, dot));
}

// The pairs of files (by stem) that include each other, given each file's
// path under src/ and its text; each pair once, in name order.
std::set<std::pair<std::string, std::string>> MutualIncludes(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::map<std::string, std::set<std::string>> includes;
  for (const auto& [path, text] : files) {
    const std::string from = FileStem(path);
    const std::string room = FirstFolder(path);
    for (const std::string& included : IncludesOf(text)) {
      const std::string to = FileStem(included.find('/') == std::string::npos ? room + "/" + included : included);
      if (to != from) includes[from].insert(to);
    }
  }
  std::set<std::pair<std::string, std::string>> mutual;
  for (const auto& [from, targets] : includes) {
    for (const std::string& to : targets) {
      if (from < to && includes.count(to) != 0 && includes.at(to).count(from) != 0) mutual.emplace(from, to);
    }
  }
  return mutual;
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
  for (const std::string& included : IncludesOf(text)) {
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

// Every source file of src/: its path under src/ and its text.
std::vector<std::pair<std::string, std::string>> SourceFiles() {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(BLURBY_SOURCE_DIR) / "src";
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h" && extension != ".inc") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.emplace_back(fs::relative(entry.path(), src).generic_string(), text.str());
  }
  return files;
}

TEST(RoomOrder, EveryIncludeOfSrcRunsDownhill) {
  std::vector<std::string> wrong;
  const std::vector<std::pair<std::string, std::string>> files = SourceFiles();
  for (const auto& [path, text] : files) {
    const std::vector<std::string> found = WrongIncludes(path, text);
    wrong.insert(wrong.end(), found.begin(), found.end());
  }
  EXPECT_GT(files.size(), 100u);  // the walk found the tree
  EXPECT_EQ(Joined(wrong), "");
}

TEST(RoomOrder, NoTwoFilesOfSrcIncludeEachOther) {
  std::string unknown;
  for (const auto& pair : MutualIncludes(SourceFiles())) {
    if (kKnownMutualIncludes.count(pair) == 0) unknown += pair.first + " <-> " + pair.second + "\n";
  }
  EXPECT_EQ(unknown, "");
}

// The archive reader sits right above the services: nothing of its room
// reaches the rooms that draw.
TEST(RoomOrder, ArchivesSitRightAboveServices) {
  EXPECT_EQ(RoomLevel("archives"), RoomLevel("services").value() + 1);
  EXPECT_LT(RoomLevel("archives"), RoomLevel("shell"));
}

TEST(RoomOrder, MutualIncludesAreNamedByStem) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"diz/a.cpp", "#include \"diz/a.h\"\n#include \"diz/b.h\"\n"},
      {"diz/a.h", "#include <string>\n"},
      {"diz/b.h", "#include \"diz/c.h\"\n"},
      {"diz/b.cpp", "#include \"diz/b.h\"\n#include \"a.h\"\n"},  // beside it: diz/a
      {"diz/c.h", "#include \"shell/d.h\"\n"},
      {"shell/d.cpp", "#include \"shell/d.h\"\n"},
  };
  const std::set<std::pair<std::string, std::string>> expected = {{"diz/a", "diz/b"}};
  EXPECT_EQ(MutualIncludes(files), expected);
  EXPECT_EQ(FileStem("platform/cp437_table.inc"), "platform/cp437_table");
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
      {"archives/b.cpp", "#include \"shell/message_box.h\"\n#include \"services/s.h\"\n",
       "src/archives/b.cpp includes \"shell/message_box.h\": shell/ is above archives/\n"},
      {"shell/a.cpp", "#include \"archives/archive_reader.h\"\n", ""},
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
