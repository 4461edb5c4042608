// The GEDCOM writer over a file set of arbitrary bytes (the six files cut from the
// input), in UTF-8 and in the 7-bit form. Every line must be a GEDCOM line of at
// most 255 bytes (a level, a blank, a tag), the 7-bit form must stay below 0x80,
// and the text must end with the trailer, whatever loops or wild links the files hold.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gedcom/export.h"

using namespace kl;

namespace {

std::vector<uint8_t> takePart(const uint8_t*& data, size_t& size) {
  if (size < 2) return {};
  size_t len = static_cast<size_t>(data[0] | data[1] << 8);
  data += 2;
  size -= 2;
  len = std::min(len, size);
  std::vector<uint8_t> part(data, data + len);
  data += len;
  size -= len;
  return part;
}

void checkText(const std::string& text, bool ascii) {
  fuzz::Check(text.size() >= 7 && text.compare(text.size() - 7, 7, "0 TRLR\n") == 0, "the text ends with the trailer");
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    fuzz::Check(end != std::string::npos, "every line ends with a line feed");
    const std::string_view line(text.data() + start, end - start);
    fuzz::Check(line.size() >= 3 && line.size() <= 255, "a line holds 3 to 255 bytes");
    fuzz::Check(line[0] >= '0' && line[0] <= '4' && line[1] == ' ', "a line begins with its level and a blank");
    fuzz::Check(line.find('\r') == std::string_view::npos, "no carriage return inside a line");
    start = end + 1;
  }
  if (ascii) fuzz::Check(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }), "7-bit text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileSetImage img;
  std::vector<uint8_t>* files[] = {&img.marr, &img.indiv, &img.notes, &img.names, &img.title, &img.submitter};
  bool* has[] = {&img.hasMarr, &img.hasIndiv, &img.hasNotes, &img.hasNames, &img.hasTitle, &img.hasSubmitter};
  for (int k = 0; k < 6; ++k) {
    *files[k] = takePart(data, size);
    *has[k] = !files[k]->empty();
  }
  checkText(gedcom::ExportGedcom(img).text, false);
  checkText(gedcom::ExportGedcom(img, {.ascii = true}).text, true);
  return 0;
}
