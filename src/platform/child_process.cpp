#include "platform/child_process.h"

namespace blurby::platform {

ChildResult RunChild(const std::string&, const std::vector<std::string>&) { return {}; }
std::optional<std::string> FindOnPath(std::string_view) { return std::nullopt; }
std::optional<std::string> CommandInterpreter() { return std::nullopt; }

}  // namespace blurby::platform
