#include "paf_fixture.h"

#include <fstream>
#include <iterator>
#include <random>

#include "report/log.h"

namespace kl::test {

std::vector<DialogShown>& Dialogs() {
  static std::vector<DialogShown> d;
  return d;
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

PafTest::PafTest() {
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("kinloom-paf-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_ / "one");
  std::filesystem::create_directories(root_ / "two");
  Dialogs().clear();
  run.CurrentRoutine = "VRK Main";
  Settings& s = run.settings;
  s.MaxNameSize = 200;
  s.MaxIndivSize = 200;
  s.MaxMarrSize = 200;
  s.NoteLines = 100;
  s.NoteRecsPerIndiv = 20;
}

PafTest::~PafTest() {
  for (auto& f : run.paf.files) f.close();
  if (LogIsOpen(run)) CloseLog(run);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void PafTest::put(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes PafTest::get(const std::string& path) const {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void PafTest::startLog(bool debug) {
  run.settings.DebugFlag = debug ? 1 : 0;
  run.settings.LogFile = (root_ / "test.log").string();
  OpenLog(run, false);
}

std::vector<std::string> PafTest::logLines() {
  std::ifstream f(root_ / "test.log", std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> PafTest::shown(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& d : Dialogs())
    if (d.kind == kind) out.push_back(d.msg);
  return out;
}

}  // namespace kl::test
