#pragma once
// A fresh empty directory that is the current directory while the object
// lives; the previous current directory comes back and the tree is removed
// when it goes. Tests of file services make their files here.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace blurby::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // Creates (or replaces) a file in the directory with exactly `bytes`.
  static void WriteFile(const std::string& name, std::string_view bytes);
  // Sets a file's permission bits (0444 for a read-only file).
  static void SetMode(const std::string& name, mode_t mode);
  static void MakeDirectory(const std::string& name);
  static bool Exists(const std::string& name);
  // The file's bytes; empty when it cannot be read.
  static std::string ReadFile(const std::string& name);

 private:
  std::string path_;
  std::string previous_;
};

// A test fixture that runs each test in its own TempDir with the program's
// state reset.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TempDir& dir() { return *dir_; }

 private:
  std::unique_ptr<TempDir> dir_;
};

}  // namespace blurby::test
