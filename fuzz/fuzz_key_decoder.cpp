// Any bytes from the terminal: the decoder never reads past them, never stalls on a
// complete buffer once the Esc time is over, and gives the same keys however the bytes
// were split between reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bool utf8 = size > 0 && (data[0] & 1);
  kl::DecodeResult early = kl::DecodeKeys(bytes, 0, 25, utf8);
  if (early.consumed > bytes.size()) std::abort();
  kl::DecodeResult all = kl::DecodeKeys(bytes, 25, 25, utf8);
  if (all.consumed != bytes.size()) std::abort();

  // Fed in two pieces (what was left unconsumed comes again with the rest).
  size_t cut = size > 1 ? data[size - 1] % size : 0;
  std::string pending = bytes.substr(0, cut);
  kl::DecodeResult first = kl::DecodeKeys(pending, 0, 25, utf8);
  pending.erase(0, first.consumed);
  pending += bytes.substr(cut);
  kl::DecodeResult second = kl::DecodeKeys(pending, 25, 25, utf8);
  std::vector<kl::InputEvent> split = first.events;
  split.insert(split.end(), second.events.begin(), second.events.end());
  if (split.size() != all.events.size()) std::abort();
  for (size_t i = 0; i < split.size(); ++i)
    if (split[i].kind != all.events[i].kind || split[i].key != all.events[i].key) std::abort();
  return 0;
}
