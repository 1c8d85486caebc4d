#pragma once
// The parts of a path, worked out from its text alone (no file is looked at).
#include <string>
#include <string_view>

namespace blurby::platform {

// The directory part: "." for a bare name, "/" for a name in the root.
inline std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

// The name after the last "/".
inline std::string BaseNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace blurby::platform
