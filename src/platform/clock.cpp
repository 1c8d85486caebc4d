/*
 * Hands out one process-wide clock: the installed one if set, otherwise a steady_clock wrapper
 * built on first use. The installed pointer is borrowed, so that clock must live until another or
 * nullptr replaces it.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace blurby::platform {

namespace {
class RealClock : public Clock {
 public:
  double Seconds() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
};

RealClock& Real() {
  static RealClock clock;
  return clock;
}
Clock*& Installed() {
  static Clock* clock = nullptr;
  return clock;
}
}  // namespace

Clock& ActiveClock() { return Installed() ? *Installed() : Real(); }
void SetActiveClock(Clock* clock) { Installed() = clock; }

}  // namespace blurby::platform
