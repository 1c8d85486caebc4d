// Times two commands as pairs, whole process against whole process: each pair
// runs both once, in turns (A then B, then B then A), so that a slow patch of
// a shared machine falls on both sides. The ratio A / B is taken pair by pair
// and its median reported with its spread.
//
//   paired_runs [--pairs N] [--warmup W] [--any-status] -- COMMAND A... -- COMMAND B...
//
// Prints one line: pairs, A's median ms, B's median ms, then the ratio's
// median, lower quartile, upper quartile, minimum and maximum. Standard input
// is /dev/null and both outputs go to /dev/null. Exit status 1 when either
// command fails to start or ends with a status other than 0 (with
// --any-status: when it fails to start or is killed; a check that finds
// archives falling short ends with 1 and still counts).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One run's wall time in ms, or a negative value when it failed.
bool anyStatus = false;

double TimeOnce(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const double start = NowMs();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  const double elapsed = NowMs() - start;
  return WIFEXITED(status) && (anyStatus || WEXITSTATUS(status) == 0) ? elapsed : -1;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

int Usage() {
  std::fputs("usage: paired_runs [--pairs N] [--warmup W] [--any-status] -- COMMAND A... -- COMMAND B...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 11;
  int warmup = 2;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    if (at + 1 < argc && std::strcmp(argv[at], "--pairs") == 0) {
      pairs = std::atoi(argv[++at]);
    } else if (at + 1 < argc && std::strcmp(argv[at], "--warmup") == 0) {
      warmup = std::atoi(argv[++at]);
    } else if (std::strcmp(argv[at], "--any-status") == 0) {
      anyStatus = true;
    } else {
      return Usage();
    }
  }
  std::vector<char*> commands[2];
  for (int side = 0; side < 2; ++side) {
    if (at >= argc || std::strcmp(argv[at], "--") != 0) return Usage();
    for (++at; at < argc && std::strcmp(argv[at], "--") != 0; ++at) commands[side].push_back(argv[at]);
    if (commands[side].empty()) return Usage();
    commands[side].push_back(nullptr);
  }
  if (pairs < 1 || warmup < 0) return Usage();

  std::vector<double> times[2];
  std::vector<double> ratios;
  for (int pair = -warmup; pair < pairs; ++pair) {
    double taken[2];
    const int first = (pair & 1) != 0 ? 1 : 0;  // the sides take turns at going first
    for (int turn = 0; turn < 2; ++turn) {
      const int side = turn == 0 ? first : 1 - first;
      taken[side] = TimeOnce(commands[side]);
      if (taken[side] < 0) {
        std::fprintf(stderr, "paired_runs: %s failed\n", commands[side][0]);
        return 1;
      }
    }
    if (pair < 0) continue;
    times[0].push_back(taken[0]);
    times[1].push_back(taken[1]);
    ratios.push_back(taken[0] / taken[1]);
  }
  std::printf("%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", pairs, Quantile(times[0], 0.5),
              Quantile(times[1], 0.5), Quantile(ratios, 0.5), Quantile(ratios, 0.25),
              Quantile(ratios, 0.75), Quantile(ratios, 0.0), Quantile(ratios, 1.0));
  return 0;
}
