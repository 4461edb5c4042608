// Name records and the name tree: records round-trip, and a search over a tree built
// from arbitrary records (loops and wild links included) ends without reading
// outside the tables.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "paf/names.h"
#include "paf/records.h"

using namespace kl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: the length of the text searched for; then the text; then records.
  const size_t keyLen = std::min<size_t>(data[0], size - 1);
  const std::string key(reinterpret_cast<const char*>(data + 1), keyLen);
  const uint8_t* recs = data + 1 + keyLen;
  const size_t n = (size - 1 - keyLen) / kNameRecLen;

  std::vector<std::string> texts(1, std::string(kNameTableLen, '\0'));
  std::vector<int16_t> less(1, 0), greater(1, 0);
  for (size_t i = 0; i < n; ++i) {
    NameImage img;
    std::memcpy(img.data(), recs + i * kNameRecLen, kNameRecLen);
    const NameRec r = DecodeName(img);
    fuzz::Check(r.NameText.size() == kNameTextLen, "name text width");
    fuzz::Check(EncodeName(r.LessLink, r.NameText, r.GreaterLink) == img, "name round trip");
    texts.push_back(r.NameText.substr(0, kNameTableLen));
    less.push_back(r.LessLink);
    greater.push_back(r.GreaterLink);
  }
  // The count may claim more names than the tables hold.
  const int16_t count = static_cast<int16_t>(n + (keyLen % 3));
  const NameSearch s = SearchNameTree(texts, less, greater, count, key);
  fuzz::Check(s.found == 0 || (s.found >= 1 && static_cast<size_t>(s.found) < texts.size()), "found in range");
  if (s.found > 0) fuzz::Check(NameKey(texts[s.found]) == NameKey(key), "found an equal key");
  return 0;
}
