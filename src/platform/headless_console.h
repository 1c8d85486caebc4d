#pragma once
// A console without a terminal: the screen stays in memory and keys come from
// a script. Used by the tests and whenever no terminal is attached.
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace blurby::platform {

class HeadlessConsole : public Console {
 public:
  // One step of the script: a key the user presses when the program next
  // reads the keyboard, or an idle moment in which a poll finds nothing.
  struct Step {
    bool idle = false;
    KeyPress key;
  };

  // Keys pressed while the program waits (delivered one per read).
  void Press(KeyPress key) { script_.push_back({false, key}); }
  // Polls that find the keyboard idle before the next scripted key.
  void Idle(int polls = 1) {
    for (int i = 0; i < polls; ++i) script_.push_back({true, {}});
  }
  // Keys already waiting in the queue (WaitKey throws these away).
  void TypeAhead(KeyPress key) { typeAhead_.push_back(key); }
  // A key typed while a child program runs (the next one, or the one after
  // `laterRuns` more): type-ahead from then on.
  void TypeWhileChildRuns(KeyPress key, int laterRuns = 0) {
    duringChild_.push_back({childPrograms_ + 1 + laterRuns, key});
  }

  // Ctrl+C typed while the next child program runs.
  void InterruptNextChild() { interruptChild_ = childPrograms_ + 1; }
  bool InterruptTyped() override {
    if (interruptChild_ == 0 || interruptChild_ != childPrograms_) return false;
    interruptChild_ = 0;
    return true;
  }

  // Ctrl+C or Esc typed during the next wait on a child whose output is to
  // be shown, after `quietLooks` looks at the keyboard found nothing.
  void StopNextWait(int quietLooks = 0) { stopWait_ = quietLooks + 1; }
  bool StopKeyTyped() override { return (stopWait_ > 0 && --stopWait_ == 0) || InterruptTyped(); }

  std::size_t PendingSteps() const { return script_.size() + typeAhead_.size() + duringChild_.size(); }
  // Reads made after the script ran out; each was answered with Esc.
  int ExhaustedReads() const { return exhaustedReads_; }
  int Presents() const { return presents_; }
  int Bells() const { return bells_; }
  int ChildPrograms() const { return childPrograms_; }
  // Screen as it was at each Present, for tests that look at what was shown
  // while the program waited (a timed message, a progress box).
  const std::vector<VideoMemory>& Frames() const { return frames_; }
  void KeepFrames(bool keep) { keepFrames_ = keep; }

  void Present(const VideoMemory& video) override;
  std::optional<KeyPress> ReadKey(bool block) override;
  void DiscardTypeAhead() override { typeAhead_.clear(); }
  void Bell() override { ++bells_; }
  void BeginChildProgram() override {
    ++childPrograms_;
    for (auto typed = duringChild_.begin(); typed != duringChild_.end();) {
      if (typed->first != childPrograms_) {
        ++typed;
        continue;
      }
      typeAhead_.push_back(typed->second);
      typed = duringChild_.erase(typed);
    }
  }
  void EndChildProgram() override {}

 private:
  std::deque<Step> script_;
  std::deque<KeyPress> typeAhead_;
  std::vector<std::pair<int, KeyPress>> duringChild_;  // child program number, key
  std::vector<VideoMemory> frames_;
  bool keepFrames_ = false;
  int exhaustedReads_ = 0;
  int presents_ = 0;
  int bells_ = 0;
  int childPrograms_ = 0;
  int interruptChild_ = 0;  // the child program that Ctrl+C stops; 0 none
  int stopWait_ = 0;  // looks at the keyboard until Ctrl+C or Esc; 0 none
};

}  // namespace blurby::platform
