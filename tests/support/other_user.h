#pragma once
// Acting as users who need no account, for the tests of directories shared
// with another user: a test running as root forks a child that drops to a
// uid and gid of its own (setgroups, setgid, setuid) and runs a function
// there. Nothing is added to the machine's user database; the files such a
// user makes stay in the test's scratch directory.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace blurby::test {

struct TestUser {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary groups
};

// Two users that share the group kSharedGroup (and belong to no account).
inline constexpr gid_t kSharedGroup = 47300;
TestUser Victim();
TestUser CoUser();

// Why the two-user tests cannot run here ("" when they can): not root, an
// id taken by an account, or `scratch` not reachable by another user.
std::string WhyNoTwoUsers(const std::string& scratch);

// Runs `body` in a forked child as `user` (its environment otherwise as
// this process's) and waits for it: the child's exit status (`body`'s
// result), or 128 + signal, or -1 when it could not become the user.
int RunAs(const TestUser& user, const std::function<int()>& body);
// The same without waiting: the child's process id (it ends when `body`
// returns). Stop with StopAndWait.
pid_t StartAs(const TestUser& user, const std::function<int()>& body);
void StopAndWait(pid_t child);

// Gives `path` (not following a link) to `user` with mode `mode`.
void GiveTo(const std::string& path, const TestUser& user, mode_t mode);

}  // namespace blurby::test
