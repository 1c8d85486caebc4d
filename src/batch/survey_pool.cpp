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
  const std::size_t ahead = static_cast<std::size_t>(threads) * 4;
  std::mutex lock;
  std::condition_variable workerWake, callerWake;
  std::size_t next = 0, taken = 0;
  std::map<std::size_t, ArchiveSurvey> done;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        std::size_t index = 0;
        {
          std::unique_lock<std::mutex> held(lock);
          workerWake.wait(held, [&] { return next >= entries.size() || next < taken + ahead; });
          if (next >= entries.size()) return;
          index = next++;
        }
        ArchiveSurvey survey = SurveyEntry(entries[index], scratch);
        {
          const std::lock_guard<std::mutex> held(lock);
          done.emplace(index, std::move(survey));
        }
        callerWake.notify_one();
      }
    });
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::unique_lock<std::mutex> held(lock);
    while (!callerWake.wait_for(held, std::chrono::milliseconds(100), [&] { return done.count(i) != 0; })) {
      held.unlock();
      if (waiting) waiting(i, entries[i].name);
      held.lock();
    }
    ArchiveSurvey survey = std::move(done.at(i));
    done.erase(i);
    taken = i + 1;
    held.unlock();
    workerWake.notify_all();
    if (waiting) waiting(i, entries[i].name);
    take(std::move(survey));
  }
  for (std::thread& worker : pool) worker.join();
}

}  // namespace blurby
