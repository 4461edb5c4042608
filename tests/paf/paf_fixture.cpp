/*
 * Builds byte images for data files and reads a test's messages back from its log. The constructor
 * opens the log and sizes the tables; startLog marks a place in the log, and logLines returns
 * trace lines from there on, while shown searches the whole log.
 */
#include "paf_fixture.h"

#include "report/log.h"
#include "support/test_settings.h"

namespace kl::test {

namespace {
const char kErrorLine[] = "ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR";
const char kWarningLine[] = "WARNING WARNING WARNING WARNING WARNING WARNING WARNING WARNING";
}  // namespace

// A blank is dropped at the start or after another blank, so at most one is left to remove at the
// end.
std::string Norm(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Bytes HeaderBytes(const std::string& fields, size_t len) {
  Bytes b(len, 0);
  for (size_t i = 0; i < fields.size() && i < len; ++i) b[i] = static_cast<uint8_t>(fields[i]);
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The log path must be set before OpenLog. The queued keys answer dialogs that would otherwise
// wait for input.
PafTest::PafTest() {
  for (int i = 0; i < 500; ++i) term.key('r');
  run.settings.LogFile = root_ / "test.log";
  OpenLog(run, false);
  run.CurrentRoutine = "VRK Main";
  UseTables(run.settings, {.names = 200, .indivs = 200, .marrs = 200, .noteLines = 100, .noteRecsPerIndiv = 20});
}

// Runs before the members are destroyed, so the files are closed while the temporary directory
// still exists.
PafTest::~PafTest() {
  for (auto& f : run.paf.files) f.close();
  if (LogIsOpen(run)) CloseLog(run);
}

void PafTest::startLog(bool debug) {
  run.settings.DebugFlag = debug ? 1 : 0;
  debugFrom_ = rawLog().size();
}

std::vector<std::string> PafTest::logLines() {
  const std::vector<std::string> all = rawLog();
  std::vector<std::string> out;
  for (size_t i = debugFrom_; i < all.size(); ++i)
    if (all[i].rfind("DeBug:", 0) == 0 || all[i].rfind("ERROR - ", 0) == 0) out.push_back(all[i]);
  return out;
}

// Flushes first, or lines still in the buffer would be missed.
std::vector<std::string> PafTest::rawLog() {
  FlushLog(run);
  return ReadLines(run.settings.LogFile);
}

// An error's message is the one line before its marker. A warning may span several lines, so these
// are gathered backwards and joined.
std::vector<std::string> PafTest::shown(const std::string& kind) {
  const std::vector<std::string> log = rawLog();
  std::vector<std::string> out;
  for (size_t i = 1; i < log.size(); ++i) {
    if (kind == "ErrorG" && log[i] == kErrorLine) out.push_back(log[i - 1]);
    if (kind == "Warning" && log[i] == kWarningLine) {
      // The folded message lines back to the end of whatever came before.
      size_t b = i;
      while (b > 0 && !log[b - 1].empty() && log[b - 1] != "Return to Program" && log[b - 1] != kErrorLine &&
             log[b - 1].rfind("DeBug:", 0) != 0)
        --b;
      std::string joined;
      for (size_t k = b; k < i; ++k) joined += log[k] + " ";
      out.push_back(Norm(joined));
    }
  }
  return out;
}

}  // namespace kl::test
