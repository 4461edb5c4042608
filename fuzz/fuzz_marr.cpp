// Marriage records: decoding any 28 bytes and encoding back gives the same bytes.
#include <cstring>

#include "fuzz_support.h"
#include "paf/dates.h"
#include "paf/records.h"

using namespace kl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kMarrRecLen) return 0;
  MarrImage img;
  std::memcpy(img.data(), data, kMarrRecLen);
  const MarrRec r = DecodeMarr(3, img);
  fuzz::Check(EncodeMarr(r) == img, "marriage round trip");
  int16_t year = 0;
  (void)Date4Text(DateBytes(r.MarrDate), year);
  (void)Date3Text(DateBytes(r.SealDate));
  (void)Str2LngIntCore(DateBytes(r.MarrDate));
  return 0;
}
