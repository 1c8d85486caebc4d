// Line-by-line reading through FileReadLine with the viewer's 82-byte buffer.
// The file comes from BLURBY_BENCH_TEXT (bench/file_read_line.sh makes a
// 100 MB one and compares with wc -l); without it a 4 MB file is made here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "services/text_file.h"

namespace {

// Times whole passes over one text file: the path is settled before the timed loop, and each
// iteration opens the file, reads pieces until code 62 and closes it again.
std::string BenchFile() {
  if (const char* given = std::getenv("BLURBY_BENCH_TEXT"); given != nullptr && *given != '\0') return given;
  static const std::string made = [] {
    const std::string path = "/tmp/blurby-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < 60000; ++i) {
      // Lengths run from 20 to 119: i = 3 gives 20 + 111 % 100 = 31, so some lines exceed the
      // 82-byte buffer.
      line.assign(static_cast<std::size_t>(20 + (i * 37) % 100), static_cast<char>('a' + i % 26));
      out << line << "\r\n";
    }
    // An atexit handler cannot capture, so the path is rebuilt from the process id.
    std::atexit([] { std::remove(("/tmp/blurby-bench-" + std::to_string(getpid()) + ".txt").c_str()); });
    return path;
  }();
  return made;
}

void BM_FileReadLine(benchmark::State& state) {
  const std::string path = BenchFile();
  std::int64_t bytes = 0;
  std::int64_t lines = 0;
  for (auto _ : state) {
    const int handle = blurby::FileOpen(path);
    if (handle < 0) {
      state.SkipWithError("cannot open the bench file");
      return;
    }
    std::string buffer(82, ' ');
    // Restarted each pass, so the counter reports one pass, while bytes adds up over all
    // iterations as SetBytesProcessed expects.
    lines = 0;
    for (;;) {
      const std::string piece = blurby::FileReadLine(handle, buffer);
      const int code = blurby::LastFileError();
      if (code == 62) break;
      bytes += static_cast<std::int64_t>(piece.size());
      // Pieces with another non-zero code add bytes but no line.
      if (code == 0) ++lines;
      benchmark::DoNotOptimize(piece.data());
    }
    blurby::FileClose(handle);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FileReadLine)->Unit(benchmark::kMillisecond);

}  // namespace
