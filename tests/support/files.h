#pragma once
// Whole files read and written as the tests look at them: bytes, texts, lines.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kl::test {

using Bytes = std::vector<uint8_t>;

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
// The lines of a text file, their CR removed.
std::vector<std::string> ReadLines(const std::filesystem::path& path);
// The text without its CR bytes.
std::string WithoutCr(const std::string& text);
// Each regular file of a folder with its bytes, by name.
std::vector<std::pair<std::string, std::string>> FolderFiles(const std::filesystem::path& dir);

// The line number (from 1) of the first line of Text equal to Line; 0 when none.
int LineOf(const std::string& text, const std::string& line);

}  // namespace kl::test
