#pragma once
// An environment variable set (or removed) for the life of the object and
// given back its old value afterwards, so that tests changing PATH or COMSPEC
// leave the process as they found it.
#include <optional>
#include <string>

namespace blurby::test {

class ScopedEnv {
 public:
  // nullopt removes the variable.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace blurby::test
