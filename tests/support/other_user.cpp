/*
 * Runs a body in a forked child under another user's ids and hands back its exit code. RunAs waits
 * for the child; after StartAs the caller has to, for example with StopAndWait. WhyNoTwoUsers
 * tells beforehand why this cannot work here, or returns an empty string.
 */
#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace blurby::test {

TestUser Victim() { return {47301, 47301, {kSharedGroup}}; }
TestUser CoUser() { return {47302, 47302, {kSharedGroup}}; }

namespace {

bool Become(const TestUser& user) {
  // setuid comes last, since without root the groups and gid could no longer be changed.
  return setgroups(user.groups.size(), user.groups.data()) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0 &&
         geteuid() == user.uid;
}

}  // namespace

std::string WhyNoTwoUsers(const std::string& scratch) {
  if (geteuid() != 0) return "needs root to act as two users";
  for (const TestUser& user : {Victim(), CoUser()}) {
    if (getpwuid(user.uid) != nullptr) return "uid " + std::to_string(user.uid) + " belongs to an account here";
  }
  if (getgrgid(kSharedGroup) != nullptr) return "gid " + std::to_string(kSharedGroup) + " belongs to a group here";
  const int reached = RunAs(Victim(), [&] { return access(scratch.c_str(), X_OK) == 0 ? 0 : 1; });
  if (reached != 0) return "the scratch directory " + scratch + " cannot be reached by another user";
  return {};
}

pid_t StartAs(const TestUser& user, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (!Become(user)) _exit(255);
    // Only eight bits reach the parent, and 255 is taken: RunAs reports it as -1, like a failed
    // change of user.
    _exit(body() & 0xff);
  }
  return child;
}

int RunAs(const TestUser& user, const std::function<int()>& body) {
  const pid_t child = StartAs(user, body);
  if (child < 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by SIGKILL gives 128 + 9 = 137, as in a shell.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  const int code = WEXITSTATUS(status);
  return code == 255 ? -1 : code;
}

void StopAndWait(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

void GiveTo(const std::string& path, const TestUser& user, mode_t mode) {
  if (lchown(path.c_str(), user.uid, user.gid) != 0) ADD_FAILURE() << "cannot give " << path << " away";
  struct stat info {};
  // chmod follows links, so a symbolic link is left out to spare its target.
  if (lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && chmod(path.c_str(), mode) != 0) {
    ADD_FAILURE() << "cannot chmod " << path;
  }
}

}  // namespace blurby::test
