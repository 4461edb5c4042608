// Header fields: any record 0 reads as two numbers, and writing two numbers reads
// back as the same numbers while the rest of the record keeps its bytes.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "paf/records.h"

using namespace kl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> rec(data, data + size);
  (void)DecodeHeader(rec);
  (void)HeaderNumber(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size < kHeaderFieldsLen + 4) return 0;
  const auto count = static_cast<int16_t>(data[0] | data[1] << 8);
  const auto del = static_cast<int16_t>(data[2] | data[3] << 8);
  std::vector<uint8_t> out = rec;
  EncodeHeader(out, count, del);
  const HeaderFields h = DecodeHeader(out);
  fuzz::Check(h.RecordCount == count && h.FirstDeleted == del, "header round trip");
  fuzz::Check(std::memcmp(out.data() + kHeaderFieldsLen, rec.data() + kHeaderFieldsLen, size - kHeaderFieldsLen) == 0,
              "rest of record 0 untouched");
  return 0;
}
