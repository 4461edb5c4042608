// Kinloom: compares two PAF 2.x family-tree databases and merges the second into the first.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "core/program_end.h"
#include "core/run.h"
#include "core/version.h"
#include "platform/curses_terminal.h"
#include "runctl/backup.h"
#include "runctl/new_config.h"
#include "runctl/paths.h"
#include "runctl/program.h"

namespace {

// The defaults and exit codes are written out here by hand, so a change to either has to be
// repeated in this text.
void PrintUsage() {
  std::puts(
      "Usage: kinloom [CONFIGURATION-FILE]\n"
      "       kinloom --new-config DIR1 DIR2 [FILE]\n"
      "       kinloom --rollback [CONFIGURATION-FILE]\n"
      "\n"
      "Compares two family-tree databases stored as PAF 2.x data-file sets and merges\n"
      "the second (Source #2) into the first (Source #1), on an 80 x 25 text screen.\n"
      "CONFIGURATION-FILE names the settings file (default VARK.DEF in the current\n"
      "directory; without one, Kinloom offers to make it here from the installed copy).\n"
      "A restart file written by a stopped run can serve as the configuration file too.\n"
      "\n"
      "  --rollback [CONFIGURATION-FILE]\n"
      "             put Source #1 back as it was before the last Merge run, from its\n"
      "             newest backup (asks first, naming the backup's date)\n"
      "  --new-config DIR1 DIR2 [FILE]\n"
      "             write FILE (default VARK.DEF) for Source #1 in DIR1 and Source #2 in\n"
      "             DIR2, with table sizes for both, in Compare mode; never replaces a file\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "Exit status:\n"
      "  0  the run completed, or you quit\n"
      "  1  an error ended the program (or you ended it at an error box)\n"
      "  2  the run was stopped safely; menu entry R continues it from its restart file");
}

}  // namespace

int main(int argc, char** argv) {
  std::string arg;
  // Arguments are taken left to right and the first option met decides the run: it returns from
  // inside the loop, and plain words collected before it are dropped. The screen is opened only
  // when the loop ends without meeting an option.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return kl::kExitDone;
    }
    if (std::strcmp(argv[i], "--rollback") == 0) {
      // Text only: no screen is needed to put the files back.
      kl::Run run;
      kl::RememberStartPlaces(run, argc > 0 ? argv[0] : "kinloom");
      try {
        // Just the argument directly after the option is passed on, or an empty string when there
        // is none.
        return kl::RollbackCommand(run, i + 1 < argc ? argv[i + 1] : "", std::cin, std::cout);
      } catch (const kl::ProgramEnd& end) {
        if (!end.reason.empty()) std::fprintf(stderr, "kinloom: %s\n", end.reason.c_str());
        return end.exitCode;
      }
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts(kl::kVersionLine);
      return kl::kExitDone;
    }
    if (std::strcmp(argv[i], "--new-config") == 0) {
      // Two or three arguments must follow the option. For kinloom --new-config A B, argc is 4 and
      // i is 1, so 4 - 1 - 1 = 2 is accepted and FILE is passed as an empty string.
      if (argc - i - 1 < 2 || argc - i - 1 > 3) {
        std::fputs("Usage: kinloom --new-config DIR1 DIR2 [FILE]\n", stderr);
        return kl::kExitError;
      }
      std::string message;
      int status = kl::WriteNewConfig(argv[i + 1], argv[i + 2], argc - i - 1 == 3 ? argv[i + 3] : "", message);
      std::fprintf(status == kl::kExitDone ? stdout : stderr, "%s\n", message.c_str());
      return status;
    }
    // A configuration file is not named with a leading '-': this is a mistyped option.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "kinloom: unknown option %s (kinloom --help lists them)\n", argv[i]);
      return kl::kExitError;
    }
    // Words are joined with one blank, so a name typed without quotes, such as MY FILE.DEF,
    // arrives whole.
    if (!arg.empty()) arg += ' ';
    arg += argv[i];
  }
  try {
    std::string error;
    std::unique_ptr<kl::CursesTerminal> terminal = kl::CursesTerminal::open(error);
    if (!terminal) {
      std::fprintf(stderr, "kinloom: %s\n", error.c_str());
      return kl::kExitError;
    }
    // The run is given a plain pointer to the terminal and is declared after it, so it is
    // destroyed first, both on return and when ProgramEnd leaves the block.
    kl::Run run(terminal.get());
    // argc can be 0, and argv[0] is then null; the fixed name stands in for it.
    kl::RunProgram(run, argc > 0 ? argv[0] : "kinloom", arg);
  } catch (const kl::ProgramEnd& end) {
    // The terminal has been restored by its destructor by now. A normal end says
    // so plainly; a failure is an error message.
    if (!end.reason.empty()) {
      if (end.exitCode == kl::kExitError) std::fprintf(stderr, "kinloom: %s\n", end.reason.c_str());
      else std::printf("%s\n", end.reason.c_str());
    }
    return end.exitCode;
  }
  return kl::kExitDone;
}
