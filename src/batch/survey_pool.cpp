#include "batch/survey_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace blurby {

namespace {

ArchiveSurvey SurveyEntry(const AreaEntry& entry, const std::string& scratch) {
  if (entry.dangling) return UnreadSurvey(entry.path, entry.name, Shortfall::DanglingLink);
  return SurveyArchive(entry.path, entry.name, entry.format, scratch);
}

}  // namespace

unsigned SurveyThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores, 1u, 16u);
}

void SurveyInOrder(const std::vector<AreaEntry>& entries, unsigned threads, const std::string& scratch,
                   const std::function<void(ArchiveSurvey&&)>& take,
                   const std::function<void(std::size_t done, const std::string& next)>& waiting) {
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(entries.size(), 1))));
  // How far the workers may run ahead of the caller.
  const std::size_t ahead = static_cast<std::size_t>(threads) * 8;
  std::mutex lock;
  std::condition_variable workerWake, callerWake;
  std::size_t next = 0, taken = 0;
  // Who is asleep, so that a wake-up goes only where someone waits for it:
  // a wake-up for every archive to every thread costs more than the work.
  unsigned idleWorkers = 0;
  bool callerWaits = false;
  std::map<std::size_t, ArchiveSurvey> done;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        std::size_t index = 0;
        {
          std::unique_lock<std::mutex> held(lock);
          while (!(next >= entries.size() || next < taken + ahead)) {
            ++idleWorkers;
            workerWake.wait(held);
            --idleWorkers;
          }
          if (next >= entries.size()) return;
          index = next++;
        }
        ArchiveSurvey survey = SurveyEntry(entries[index], scratch);
        bool wake = false;
        {
          const std::lock_guard<std::mutex> held(lock);
          done.emplace(index, std::move(survey));
          wake = callerWaits && index == taken;
        }
        if (wake) callerWake.notify_one();
      }
    });
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      callerWaits = true;
      const bool ready = callerWake.wait_for(held, std::chrono::milliseconds(100), [&] { return done.count(i) != 0; });
      callerWaits = false;
      if (ready) break;
      held.unlock();
      if (waiting) waiting(i, entries[i].name);
      held.lock();
    }
    ArchiveSurvey survey = std::move(done.at(i));
    done.erase(i);
    taken = i + 1;
    const bool wake = idleWorkers > 0;
    held.unlock();
    if (wake) workerWake.notify_one();  // one more archive may be started
    if (waiting) waiting(i, entries[i].name);
    take(std::move(survey));
  }
  {
    // Every archive is taken: whoever still sleeps wakes to find none left.
    const std::lock_guard<std::mutex> held(lock);
  }
  workerWake.notify_all();
  for (std::thread& worker : pool) worker.join();
}

}  // namespace blurby
