// The text viewer on large files, driven by scripted keys in the headless
// console: End on a 16,382-line file (the whole index), a search for a text
// that is nowhere, and opening a 1 GiB file (only the first page is read).
//
// Counters: peak_heap_KiB is the most heap the viewer call held above what
// was in use when it started (every operator new of this binary is counted);
// read_KiB is what the call read from files (rchar of /proc/self/io).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_console.h"
#include "services/file_error.h"
#include "services/text_screen.h"
#include "viewer/text_viewer.h"

namespace {
std::atomic<std::int64_t> heapInUse{0};
std::atomic<std::int64_t> heapPeak{0};

void CountHeap(std::int64_t delta) {
  const std::int64_t now = heapInUse.fetch_add(delta, std::memory_order_relaxed) + delta;
  std::int64_t peak = heapPeak.load(std::memory_order_relaxed);
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  CountHeap(static_cast<std::int64_t>(malloc_usable_size(block)));
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  CountHeap(-static_cast<std::int64_t>(malloc_usable_size(block)));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using blurby::platform::HeadlessConsole;
using blurby::platform::KeyPress;

constexpr std::uint8_t kEsc = 27;
constexpr KeyPress Ext(std::uint8_t scan) { return {0, scan}; }
constexpr KeyPress Char(char ch) { return {static_cast<std::uint8_t>(ch), 0}; }
constexpr KeyPress kEnd = Ext(79);
constexpr KeyPress kF3 = Ext(61);

// The files live in a directory of their own under /tmp, removed at exit.
class BenchDirectory {
 public:
  BenchDirectory() : path_("/tmp/blurby-viewer-bench-" + std::to_string(getpid())) {
    std::filesystem::create_directory(path_);
    std::filesystem::current_path(path_);
  }
  ~BenchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

void InBenchDirectory() { static BenchDirectory directory; }

// Lines of 20..119 characters, so the window and the index see varied lengths.
std::string TextLine(long i) {
  std::string line(static_cast<std::size_t>(20 + (i * 37) % 100), static_cast<char>('a' + i % 26));
  line += "\r\n";
  return line;
}

const std::string& LinesFile() {
  static const std::string name = [] {
    InBenchDirectory();
    std::ofstream out("LINES.TXT", std::ios::binary);
    for (long i = 0; i < 16382; ++i) out << TextLine(i);
    return std::string("LINES.TXT");
  }();
  return name;
}

// 1 GiB of text lines, written once.
const std::string& HugeFile() {
  static const std::string name = [] {
    InBenchDirectory();
    std::string block;
    for (long i = 0; block.size() < (4u << 20); ++i) block += TextLine(i);
    std::FILE* out = std::fopen("HUGE.TXT", "wb");
    std::uint64_t written = 0;
    while (written < (1ull << 30)) {
      const std::size_t n = std::min<std::uint64_t>(block.size(), (1ull << 30) - written);
      std::fwrite(block.data(), 1, n, out);
      written += n;
    }
    std::fclose(out);
    return std::string("HUGE.TXT");
  }();
  return name;
}

std::int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

struct ViewOutcome {
  std::int64_t peakHeap = 0;
  std::int64_t bytesRead = 0;
  int error = 0;
};

ViewOutcome View(const std::string& name, const std::vector<KeyPress>& keys) {
  HeadlessConsole console;
  for (KeyPress key : keys) console.Press(key);
  blurby::platform::SetActiveConsole(&console);
  blurby::MoveCursor(8, 5);
  const std::int64_t readBefore = BytesReadSoFar();
  const std::int64_t base = heapInUse.load();
  heapPeak.store(base);
  blurby::ViewFile(name, 70, 14, blurby::kViewerAttr);
  ViewOutcome outcome{heapPeak.load() - base, BytesReadSoFar() - readBefore, blurby::LastFileError()};
  blurby::platform::SetActiveConsole(nullptr);
  return outcome;
}

void Report(benchmark::State& state, const ViewOutcome& outcome) {
  if (outcome.error != 0) state.SkipWithError("the viewer failed");
  state.counters["peak_heap_KiB"] = static_cast<double>(outcome.peakHeap) / 1024.0;
  state.counters["read_KiB"] = static_cast<double>(outcome.bytesRead) / 1024.0;
}

std::vector<KeyPress> SearchFor(const std::string& text) {
  std::vector<KeyPress> keys{kF3};
  for (char ch : text) keys.push_back(Char(ch));
  keys.push_back(Char('\r'));
  keys.push_back(Char('x'));  // answers "Match not found!"
  return keys;
}

void BM_EndIndexesTheWholeFile(benchmark::State& state) {
  const std::string& file = LinesFile();
  ViewOutcome outcome;
  for (auto _ : state) outcome = View(file, {kEnd, Char(static_cast<char>(kEsc))});
  Report(state, outcome);
}
BENCHMARK(BM_EndIndexesTheWholeFile)->Unit(benchmark::kMillisecond);

void BM_SearchForTextThatIsNowhere(benchmark::State& state) {
  const std::string& file = LinesFile();
  std::vector<KeyPress> keys = SearchFor("nowhere");
  keys.push_back(Char(static_cast<char>(kEsc)));
  ViewOutcome outcome;
  for (auto _ : state) outcome = View(file, keys);
  Report(state, outcome);
}
BENCHMARK(BM_SearchForTextThatIsNowhere)->Unit(benchmark::kMillisecond);

void BM_SearchForTextThatIsNowhereAfterEnd(benchmark::State& state) {
  const std::string& file = LinesFile();
  std::vector<KeyPress> keys{kEnd};
  for (KeyPress key : SearchFor("nowhere")) keys.push_back(key);
  keys.push_back(Char(static_cast<char>(kEsc)));
  ViewOutcome outcome;
  for (auto _ : state) outcome = View(file, keys);
  Report(state, outcome);
}
BENCHMARK(BM_SearchForTextThatIsNowhereAfterEnd)->Unit(benchmark::kMillisecond);

void BM_OpenOneGibFileFirstPage(benchmark::State& state) {
  const std::string& file = HugeFile();
  ViewOutcome outcome;
  for (auto _ : state) outcome = View(file, {Char(static_cast<char>(kEsc))});
  Report(state, outcome);
}
BENCHMARK(BM_OpenOneGibFileFirstPage)->Unit(benchmark::kMicrosecond);

}  // namespace
