#pragma once
// Where the front finds the screen program: beside its own real file (a build
// tree) or under ../libexec/blurby of it (an install under any prefix). Never
// the current directory, PATH or a relative argv[0]: a directory the user
// merely starts in decides nothing about what runs.
#include <optional>
#include <string>
#include <vector>

namespace blurby {

// The real directory of the running program: the target of `selfLink`
// (/proc/self/exe) when it can be read, else that of `execPath` (the path the
// kernel was asked to run, getauxval(AT_EXECFN)) when it is absolute and
// resolves. Nothing otherwise.
std::optional<std::string> OwnRealDirectory(const char* selfLink, const char* execPath);

// The paths tried for the screen program, in order, for the front's directory.
std::vector<std::string> ScreenProgramPaths(const std::string& ownDirectory);

}  // namespace blurby
