/*
 * Reads and writes whole files in binary mode, so that no platform translates line ends, and
 * derives CR-free text, lines, folder listings and line numbers from them. A path that cannot be
 * opened reads as empty instead of raising an error. ReadLines and FolderFiles take their contents
 * from ReadText, so texts and lines come from the same bytes.
 */
#include "support/files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kl::test {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\r'; });
  return out;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(path));
  for (std::string l; std::getline(in, l);) {
    // One CR goes, and just at the line's end; WithoutCr drops CRs anywhere in the text.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::pair<std::string, std::string>> FolderFiles(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.emplace_back(e.path().filename().string(), ReadText(e.path()));
  // Directory order is unspecified, so sorting makes two listings comparable with ==.
  std::sort(files.begin(), files.end());
  return files;
}

int LineOf(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  std::string l;
  // A CR stays in the line here: in a CRLF text, Line must end in CR to match.
  for (int n = 1; std::getline(in, l); ++n)
    if (l == line) return n;
  return 0;
}

}  // namespace kl::test
