// pafged: writes a PAF 2.x data-file set as a GEDCOM 5.5.1 file.
#include <iostream>
#include <string>
#include <vector>

#include "common/tool.h"
#include "gedcom/export.h"

namespace {

// The exit statuses differ from those of pafdump: here a folder that cannot be read gives 1, and 2
// is kept for wrong arguments.
const char kUsage[] =
    "Usage: pafged [--ascii] [-o FILE] DIR\n"
    "Writes the PAF 2.x data-file set in directory DIR as a GEDCOM 5.5.1 file in\n"
    "UTF-8: the report title and submitter, every individual (names, sex, birth,\n"
    "christening, death and burial, the LDS ordinances, ID # as REFN, the RIN, the\n"
    "notes, the links to the own and the parents' families) and every marriage\n"
    "(spouses, children oldest first, marriage, sealing to spouse, divorce, the\n"
    "MRIN as RIN). Deleted records are left out. `pafmake --keep-rin` reads the\n"
    "file back into the same record numbers.\n"
    "\n"
    "  -o FILE, --output FILE\n"
    "            write to FILE (replaced whole only when all is written); default:\n"
    "            standard output\n"
    "  --ascii   7-bit ASCII: letters outside ASCII lose their accents (a warning\n"
    "            for every text changed)\n"
    "  --quiet   do not print warnings\n"
    "  --help    this text\n"
    "  --version the version\n"
    "Exit status: 0 done (warnings do not count), 1 the file set cannot be read,\n"
    "2 wrong arguments, 3 the output could not be written.\n";

}  // namespace

int main(int argc, char** argv) {
  kl::gedcom::ExportOptions options;
  bool quiet = false;
  std::string outFile;
  kl::tool::CommandLine line("pafged", kUsage, argc, argv);
  // When -o has no argument after it, value() prints the message and the handler still returns
  // true; read() looks at the failure only after a true result and then ends with the usage
  // status.
  const auto option = [&](const std::string& a) {
    if (a == "--ascii") options.ascii = true;
    else if (a == "--quiet" || a == "-q") quiet = true;
    else if (a == "-o" || a == "--output") outFile = line.value(a, "a file name");
    else return false;
    return true;
  };
  if (const auto status = line.read(1, option)) return *status;
  const std::string& dir = line.operands()[0];
  kl::FileSetImage img;
  std::string error;
  // The image is loaded directly and not through LoadDataFolder(), so that the reason comes back
  // in error and the status is 1. The individuals file is then required, while the other files are
  // not tested here.
  if (!kl::LoadFileSetImage(dir, img, error)) {
    std::cerr << "pafged: " << error << "\n";
    return 1;
  }
  if (!img.hasIndiv) {
    std::cerr << "pafged: " << dir << ": no INDIV2.DAT; this is not a PAF 2.x data-file set\n";
    return 1;
  }
  kl::gedcom::ExportResult result;
  if (outFile.empty()) {
    result = kl::gedcom::ExportGedcom(img, options);
    std::cout << result.text;
    // Buffered output can fail late, for instance on a full disk, so the stream is flushed before
    // its state is tested.
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "pafged: the output could not be written\n";
      return 3;
    }
  } else if (result = kl::gedcom::ExportGedcom(img, options);
             !kl::gedcom::WriteWholeFile(outFile, result.text, error)) {
    std::cerr << "pafged: " << error << "\n";
    return 3;
  }
  // Warnings go to standard error, which keeps them out of a GEDCOM text sent to standard output.
  if (!quiet)
    for (const std::string& w : result.warnings) std::cerr << "pafged: " << dir << ": warning: " << w << "\n";
  // The summary is printed only when the GEDCOM went to a file, because otherwise it would end up
  // inside the data. It counts the warnings even with --quiet.
  if (!outFile.empty())
    std::cout << "pafged: " << outFile << ": " << result.people << " individuals, " << result.families << " families"
              << (result.warnings.empty() ? "" : ", " + std::to_string(result.warnings.size()) + " warnings") << "\n";
  return 0;
}
