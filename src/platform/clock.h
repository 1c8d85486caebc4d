#pragma once
// Monotonic time and sleeping, replaceable so that tests never really wait.

namespace blurby::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Seconds() = 0;              // monotonic, arbitrary origin
  virtual void Sleep(double seconds) = 0;    // seconds <= 0 returns at once
};

Clock& ActiveClock();
void SetActiveClock(Clock* clock);  // nullptr: back to the real clock

// A clock that only moves when slept on; tests read how long the program waited.
class FakeClock : public Clock {
 public:
  double Seconds() override { return now_; }
  void Sleep(double seconds) override {
    if (seconds > 0) {
      now_ += seconds;
      slept_ += seconds;
    }
  }
  double TotalSlept() const { return slept_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
  double slept_ = 0;
};

}  // namespace blurby::platform
