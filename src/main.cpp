// Kinloom: compares two PAF 2.x family-tree databases and merges the second into the first.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/curses_terminal.h"
#include "runctl/program.h"

namespace {

constexpr const char* kVersion = "Kinloom 2.03";

void PrintUsage() {
  std::puts(
      "Usage: kinloom [CONFIGURATION-FILE]\n"
      "\n"
      "Compares two family-tree databases stored as PAF 2.x data-file sets and merges\n"
      "the second (Source #2) into the first (Source #1), on an 80 x 25 text screen.\n"
      "CONFIGURATION-FILE names the settings file (default VARK.DEF, looked for in the\n"
      "current directory, then among the installed files). A restart file written by a\n"
      "stopped run can serve as the configuration file too.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit");
}

}  // namespace

int main(int argc, char** argv) {
  std::string arg;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts(kVersion);
      return 0;
    }
    // A configuration file is not named with a leading '-': this is a mistyped option.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "kinloom: unknown option %s (kinloom --help lists them)\n", argv[i]);
      return 1;
    }
    if (!arg.empty()) arg += ' ';
    arg += argv[i];
  }
  try {
    std::string error;
    std::unique_ptr<kl::CursesTerminal> terminal = kl::CursesTerminal::open(error);
    if (!terminal) {
      std::fprintf(stderr, "kinloom: %s\n", error.c_str());
      return 2;
    }
    kl::Run run(terminal.get());
    kl::RunProgram(run, argc > 0 ? argv[0] : "kinloom", arg);
  } catch (const kl::ProgramEnd& end) {
    // The terminal has been restored by its destructor by now.
    if (!end.reason.empty()) std::fprintf(stderr, "kinloom: %s\n", end.reason.c_str());
    return end.exitCode;
  }
  return 0;
}
