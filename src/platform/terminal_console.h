#pragma once
// The console on a real terminal, through ncurses: the 80 x 25 screen at the
// top left of the terminal's alternate screen, keys decoded to PC keys. Row
// 25 is never drawn on, so 80 x 24 is enough.
//
// A terminal smaller than 80 x 24 shows a one-line notice instead of the
// screen until it is enlarged; meanwhile every key but Esc is thrown away, so
// nothing happens unseen, while Esc still backs out of whatever is open.
#include <memory>
#include <string>

#include "platform/console.h"

namespace blurby::platform {

class TerminalConsole final : public Console {
 public:
  struct Opened {
    std::unique_ptr<TerminalConsole> console;  // nullptr when the terminal cannot be used
    std::string error;
  };
  // Takes over the terminal on standard input and output.
  static Opened Open();

  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Gives the terminal back as it was before Open (the destructor does it too).
  void Close();

  void Present(const VideoMemory& video) override;
  std::optional<KeyPress> ReadKey(bool block) override;
  void DiscardTypeAhead() override;
  void Bell() override;
  // The child gets no terminal (its input and output are redirected), so the
  // terminal stays as it is; afterwards everything is repainted anyway.
  void BeginChildProgram() override;
  void EndChildProgram() override;
  bool InterruptTyped() override;
  bool StopKeyTyped() override;

 private:
  struct State;
  TerminalConsole();
  std::unique_ptr<State> state_;
};

}  // namespace blurby::platform
