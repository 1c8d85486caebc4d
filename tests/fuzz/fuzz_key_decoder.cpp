// Terminal input of any kind: the decoder always makes progress, deciding a
// key early gives the same key as deciding it late, and the keys do not
// depend on how the bytes were split into reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {
using blurby::platform::DecodedKey;
using blurby::platform::KeyDecoder;
using blurby::platform::KeyPress;
using blurby::platform::KeyQueue;

KeyDecoder MakeDecoder(bool utf8) {
  KeyDecoder decoder(utf8);
  // Sequences as a terminfo description might add them, overlapping built-ins.
  decoder.AddSequence("\x1bOw", KeyPress{0, 68});
  decoder.AddSequence("\x1b[M~", KeyPress{0, 83});
  decoder.AddSequence("\x1b[1;5D", KeyPress{0, 115});
  return decoder;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckKey(KeyPress key) { Check(key.ch != 0 || key.scan != 0); }

std::vector<KeyPress> Drain(KeyQueue& queue) {
  std::vector<KeyPress> keys;
  while (queue.HasPendingBytes()) {
    if (auto key = queue.Next(false)) {
      keys.push_back(*key);
    } else if (auto late = queue.Next(true)) {
      keys.push_back(*late);
    }
  }
  return keys;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool utf8 = (data[0] & 1) == 0;
  const unsigned splitSeed = data[0] >> 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const KeyDecoder decoder = MakeDecoder(utf8);

  // The contract of one decoding step, at every position of the input.
  for (std::size_t pos = 0; pos < input.size(); ++pos) {
    const std::string_view rest = input.substr(pos);
    const DecodedKey late = decoder.Decode(rest, false);
    Check(late.kind != DecodedKey::Kind::kNeedMore);
    Check(late.length >= 1 && late.length <= rest.size());
    if (late.kind == DecodedKey::Kind::kKey) CheckKey(late.key);
    const DecodedKey early = decoder.Decode(rest, true);
    if (early.kind != DecodedKey::Kind::kNeedMore) {
      Check(early.kind == late.kind && early.length == late.length && early.key == late.key);
    }
  }

  // All at once, and in reads of 1 to 8 bytes: the same keys.
  KeyQueue whole(MakeDecoder(utf8));
  whole.Feed(input);
  std::vector<KeyPress> expected;
  while (auto key = whole.Next(false)) expected.push_back(*key);
  for (KeyPress key : Drain(whole)) expected.push_back(key);

  KeyQueue pieces(MakeDecoder(utf8));
  std::vector<KeyPress> got;
  unsigned seed = splitSeed;
  for (std::size_t pos = 0; pos < input.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t chunk = 1 + (seed >> 16) % 8;
    pieces.Feed(input.substr(pos, chunk));
    pos += chunk;
    while (auto key = pieces.Next(false)) got.push_back(*key);
  }
  for (KeyPress key : Drain(pieces)) got.push_back(key);
  for (KeyPress key : got) CheckKey(key);
  Check(got == expected);
  return 0;
}
