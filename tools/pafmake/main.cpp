// pafmake: builds a PAF 2.x data-file set from a GEDCOM 5.5 file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "build.h"
#include "common/tool.h"
#include "convert.h"
#include "gedcom.h"
#include "platform/fs.h"

namespace fs = std::filesystem;

namespace {

// The adjacent literals join into one string, so each line needs its own \n. The options and exit
// statuses promised here are carried out by the lambda and the returns in main; change them
// together.
const char kUsage[] =
    "Usage: pafmake [--quiet] [--keep-rin] GEDFILE OUTDIR\n"
    "Builds a PAF 2.x data-file set (INDIV2.DAT, MARR2.DAT, NAME2.DAT, NOTES2.DAT,\n"
    "REPTITL2.DAT, NAMADD2.DAT) in OUTDIR from the GEDCOM 5.5 file GEDFILE. OUTDIR\n"
    "is made if it is missing, but its parent folder must exist.\n"
    "\n"
    "Read: INDI with NAME (given names /surname/, NPFX, NSFX; TITL as the fifth name\n"
    "part), SEX, BIRT CHR DEAT BURI with DATE and PLAC (four comma-separated levels),\n"
    "BAPL ENDL SLGC with DATE TEMP STAT, REFN (the ID #), NOTE with CONT and CONC,\n"
    "FAMS, FAMC; FAM with HUSB WIFE CHIL (oldest first), MARR, SLGS, DIV; NOTE\n"
    "records; HEAD TITL or FILE (report title), the SUBM record (submitter).\n"
    "Other tags are skipped with a warning.\n"
    "\n"
    "Own tags for test data:\n"
    "  1 _DEL        in INDI or FAM: a deleted record (chained in file order)\n"
    "  1 _RIN n      in INDI, 1 _MRIN n in FAM: put the record at number n; numbers\n"
    "                left unused below the highest become deleted records\n"
    "  0 _FREE [n]   n free note records (default 1) at this point of NOTES2.DAT\n"
    "\n"
    "Names, places and temples go into NAME2.DAT in file order of the records. Notes\n"
    "take NOTES2.DAT records from 2 on (record 1 heads the free chain).\n"
    "Letters that code page 437 lacks are written as the nearest ones (ø as o,\n"
    "Cyrillic and Greek in Latin letters), each such text named in a warning.\n"
    "Warnings and errors are printed in the order of their lines.\n"
    "A GEDFILE of more than 64 MiB is refused unread (no set of PAF 2.x files holds\n"
    "that much). The old files in OUTDIR are replaced only once all six new ones\n"
    "are written; if that fails part-way the old ones are put back.\n"
    "\n"
    "Nothing is written when the input has an error. Exit status: 0 done, 1 errors\n"
    "in the input, 2 wrong arguments or a missing GEDFILE or parent folder of\n"
    "OUTDIR, 3 the files could not be written.\n"
    "  --quiet       do not print warnings\n"
    "  --keep-rin    RIN lines of INDI and FAM records give the record numbers (as\n"
    "                _RIN and _MRIN do): a file written by pafged comes back whole\n"
    "  --help        this text\n"
    "  --version     print the version\n";

}  // namespace

// Works in stages, each with its own exit status: arguments, a check of OUTDIR, reading,
// conversion, then the folder and the files. The folder is made only after diag.failed() has been
// asked, so an input with errors leaves no empty folder behind.
int main(int argc, char** argv) {
  bool quiet = false;
  bool keepRin = false;
  kl::tool::CommandLine line("pafmake", kUsage, argc, argv);
  // Sets the flags by reference and returns false for a word it does not know, so quiet and
  // keepRin hold their final values only after line.read().
  const auto option = [&](const std::string& a) {
    if (a == "--quiet" || a == "-q") quiet = true;
    else if (a == "--keep-rin") keepRin = true;
    else return false;
    return true;
  };
  // A status that is set ends the program here; only without one are operands 0 and 1 taken.
  if (const auto status = line.read(2, option)) return *status;
  const std::string gedFile = line.operands()[0];
  const fs::path outDir = line.operands()[1];

  // Only the last folder of OUTDIR is made: a mistyped path must not become a tree of new folders.
  std::error_code ec;
  // An empty path would pass the check below, since its parent is empty too, and fail only after
  // the whole conversion.
  if (outDir.empty()) {
    std::cerr << "pafmake: " << kl::tool::FolderProblem("") << "\n";
    return kl::tool::kExitUsage;
  }
  if (!fs::exists(outDir, ec)) {
    // For "a/b" one step gives "a". For "a/b/" the first step gives only "a/b", so a second is
    // needed to reach "a".
    fs::path parent = outDir.parent_path();
    if (outDir.filename().empty()) parent = parent.parent_path();  // "a/b/" names the folder b
    // An empty parent means a bare name such as "out", which goes into the current folder and
    // needs no check.
    if (std::string why = parent.empty() ? "" : kl::tool::FolderProblem(parent.string()); !why.empty()) {
      std::cerr << "pafmake: " << why << "; " << outDir.string() << " is not made (make the folder above it first)\n";
      return kl::tool::kExitUsage;
    }
  } else if (!fs::is_directory(outDir, ec)) {
    std::cerr << "pafmake: " << outDir.string() << ": not a folder\n";
    return kl::tool::kExitUsage;
  }

  std::string text, readError;
  const kl::ged::ReadStatus read = kl::ged::ReadGedcomFile(gedFile, text, readError);
  if (read != kl::ged::ReadStatus::Ok) {
    std::cerr << "pafmake: " << readError << "\n";
    if (read == kl::ged::ReadStatus::TooLarge) std::cerr << "pafmake: nothing written\n";
    // A file that is too large counts as a problem of the input; any other failed read ends like a
    // wrong argument.
    return read == kl::ged::ReadStatus::TooLarge ? kl::tool::kExitProblems : kl::tool::kExitUsage;
  }

  kl::ged::Diagnostics diag(gedFile);
  const kl::ged::FileSet set = kl::ged::ConvertGedcom(text, diag, keepRin);

  // At most ten warnings of each kind are printed, and before the errors, so they show even when
  // nothing is written.
  if (!quiet)
    for (const std::string& w : diag.warnings(10)) std::cerr << w << "\n";
  if (diag.failed()) {
    const auto& errors = diag.errors();
    for (size_t i = 0; i < errors.size() && i < 50; ++i) std::cerr << errors[i] << "\n";
    // With 63 errors, 50 are printed and this line reports 13 more.
    if (errors.size() > 50) std::cerr << gedFile << ": " << errors.size() - 50 << " more errors\n";
    std::cerr << "pafmake: nothing written\n";
    return kl::tool::kExitProblems;
  }

  // create_directory makes one level only, which is why the parent was checked earlier. It can
  // return false with ec clear, so the message adds a reason only when there is one.
  if (!fs::is_directory(outDir, ec) && (!fs::create_directory(outDir, ec) || ec)) {
    std::cerr << "pafmake: " << outDir.string() << ": cannot make the folder"
              << (ec ? ": " + ec.message() : std::string()) << "\n";
    return kl::tool::kExitWriteFailed;
  }
  std::string error;
  if (!kl::ged::WriteFileSet(outDir, set, error)) {
    std::cerr << "pafmake: " << error << "\n";
    return kl::tool::kExitWriteFailed;
  }
  // Counts come from file sizes, less the first record of each file: 276 bytes of indiv are 3
  // records of 92, so 2 individuals. Deleted and free records are counted too. The arithmetic is
  // unsigned, so each file must hold at least one record.
  std::cout << "pafmake: " << outDir.string() << ": " << set.indiv.size() / 92 - 1 << " individuals, "
            << set.marr.size() / 28 - 1 << " marriages, " << set.names.size() / 21 - 1 << " names, "
            << set.notes.size() / 256 - 1 << " note records";
  // This is the full count, beyond the ten per kind and also under --quiet.
  if (diag.warningCount()) std::cout << ", " << diag.warningCount() << " warnings";
  std::cout << "\n";
  return 0;
}
