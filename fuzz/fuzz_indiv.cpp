// Individual records: decoding any 92 bytes and encoding back gives the same bytes
// (apart from the sex letter, upper-cased), and every date field decodes to text.
#include <cstring>

#include "fuzz_support.h"
#include "paf/dates.h"
#include "paf/records.h"

using namespace kl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kIndivRecLen) return 0;
  IndivImage img;
  std::memcpy(img.data(), data, kIndivRecLen);
  const IndivRec r = DecodeIndiv(7, img);
  IndivImage expected = img;
  const char sex = static_cast<char>(img[indiv_off::Sex]);
  if (sex >= 'a' && sex <= 'z') expected[indiv_off::Sex] = static_cast<uint8_t>(sex - 'a' + 'A');
  fuzz::Check(EncodeIndiv(r) == expected, "individual round trip");
  int16_t year = 0;
  for (const Date4* d : {&r.BirthDate, &r.ChrDate, &r.DeathDate, &r.BurialDate}) {
    (void)Date4Text(DateBytes(*d), year);
    (void)Str2LngIntCore(DateBytes(*d));
  }
  for (const Date3* d : {&r.BaptDate, &r.EndowDate, &r.SealParDate}) {
    (void)Date3Text(DateBytes(*d));
    (void)Str2LngIntCore(DateBytes(*d));
  }
  // Any length, too: the cores must not read outside the field.
  (void)Date4Text(std::string_view(reinterpret_cast<const char*>(data), size - kIndivRecLen), year);
  (void)Date3Text(std::string_view(reinterpret_cast<const char*>(data), size - kIndivRecLen));
  return 0;
}
