// vetck: checks the links of a PAF 2.x data-file set and prints a readable report.
// Kinloom offers it at the end of a Merge run, on the directory of Source #1.
#include <iostream>
#include <string>
#include <vector>

#include "common/tool.h"
#include "paf/check.h"
#include "platform/cp437.h"

namespace {

const char kUsage[] =
    "Usage: vetck [--help | --version] DIR\n"
    "Checks the PAF 2.x data-file set in DIR (INDIV2.DAT, MARR2.DAT, NAME2.DAT,\n"
    "NOTES2.DAT, REPTITL2.DAT, NAMADD2.DAT): headers and deleted chains, spouses and\n"
    "marriage chains, child chains and parent links, note chains and the free chain,\n"
    "and the order of the name tree. Nothing is changed.\n"
    "  --help     this text\n"
    "  --version  print the version\n"
    "Exit status: 0 no problems, 1 problems found, 2 wrong arguments, or a folder\n"
    "that is missing, unreadable or holds no PAF data files.\n";

using Area = kl::LinkProblem::Area;

// Gives the heading for a group of problems. The switch has no default, so a new Area value needs
// its own case here, or its group is headed by a bare ":".
const char* AreaHeading(Area a) {
  switch (a) {
    case Area::FileSet: return "The file set";
    case Area::Indiv: return "Individuals (INDIV2.DAT)";
    case Area::Marr: return "Marriages (MARR2.DAT)";
    case Area::Name: return "Names (NAME2.DAT)";
    case Area::Note: return "Notes (NOTES2.DAT)";
  }
  return "";
}

// Pads the file name to 14 columns so that the counts line up: "INDIV2.DAT" gets 4 spaces,
// "NAME2.DAT" gets 5. The subtraction is unsigned, so a name must not be longer than 14
// characters. The header is read only when the file is present.
void CountLine(std::ostream& os, const char* file, bool present, const kl::HeaderFields& h) {
  os << "  " << file;
  if (present)
    os << std::string(14 - std::string(file).size(), ' ') << h.RecordCount << " records, first deleted "
       << h.FirstDeleted << "\n";
  else os << std::string(14 - std::string(file).size(), ' ') << "missing\n";
}

}  // namespace

int main(int argc, char** argv) {
  kl::tool::CommandLine line("vetck", kUsage, argc, argv);
  // A status here ends the run at once; operands() is read only when there is none.
  if (const auto status = line.read(1)) return *status;
  const std::string& dir = line.operands()[0];
  kl::FileSetImage img;
  if (!kl::tool::LoadDataFolder("vetck", dir, img)) return kl::tool::kExitUsage;

  std::ostream& os = std::cout;
  os << "vetck: link check of the data files in " << dir << "\n";
  if (img.hasTitle) os << "  Title      " << kl::cp437ToUtf8(img.titleText()) << "\n";
  if (img.hasSubmitter) os << "  Submitter  " << kl::cp437ToUtf8(img.submitterText(0)) << "\n";
  // The header is fetched before CountLine looks at the flag, so these calls are made for missing
  // files too.
  CountLine(os, "INDIV2.DAT", img.hasIndiv, img.indivHeader());
  CountLine(os, "MARR2.DAT", img.hasMarr, img.marrHeader());
  CountLine(os, "NAME2.DAT", img.hasNames, img.namesHeader());
  CountLine(os, "NOTES2.DAT", img.hasNotes, img.notesHeader());
  os << "\n";

  const std::vector<kl::LinkProblem> problems = kl::CheckFileSetLinks(img);
  // Area::FileSet is also a real area, so the starting value of area cannot mean "none yet".
  // Without this flag, a report that starts with a file-set problem would lack its heading.
  bool first = true;
  Area area = Area::FileSet;
  for (const kl::LinkProblem& p : problems) {
    // A heading is printed whenever the area differs from that of the problem before, with no
    // sorting here: Indiv, Marr, Indiv would give three headings.
    if (first || p.area != area) {
      os << (first ? "" : "\n") << AreaHeading(p.area) << ":\n";
      area = p.area;
      first = false;
    }
    os << "  " << kl::cp437ToUtf8(kl::LinkProblemText(p)) << "\n";
  }
  if (problems.empty()) {
    os << "No problems found: every link of the file set is consistent.\n";
    return 0;
  }
  os << "\n"
     << problems.size() << (problems.size() == 1 ? " problem" : " problems")
     << " found. Restore the files from a back-up or correct them before using them.\n";
  // Scripts can tell this from 0, no problems, and from kExitUsage, a folder that did not load.
  return 1;
}
