#pragma once
// Small data-file sets written byte by byte with the record codecs, opened straight
// into a Run (no data checks, no dialogs), and read back for the checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/files.h"
#include "paf/records.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kl::test {

// Record 0 with the two header fields, then the images as records 1..n.
inline void WriteDataFile(const std::string& path, int recLen, int16_t count, int16_t firstDeleted,
                          const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> rec0(static_cast<size_t>(recLen), 0);
  EncodeHeader(rec0, count, firstDeleted);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rec0.data()), recLen);
  for (const auto& r : records) out.write(reinterpret_cast<const char*>(r.data()), recLen);
}

inline Bytes ToBytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

inline void WriteNameFile(const std::string& path, const std::vector<NameRec>& names) {
  std::vector<std::vector<uint8_t>> recs;
  for (const NameRec& n : names) {
    // Texts shorter than 17 bytes end in zero bytes, as the files hold them.
    std::string t = n.NameText;
    if (t.size() < kNameTextLen) t.resize(kNameTextLen, '\0');
    recs.push_back(ToBytes(EncodeName(n.LessLink, t, n.GreaterLink)));
  }
  WriteDataFile(path, kNameRecLen, static_cast<int16_t>(names.size()), 0, recs);
}

inline void WriteIndivFile(const std::string& path, const std::vector<IndivRec>& people) {
  std::vector<std::vector<uint8_t>> recs;
  for (const IndivRec& p : people) recs.push_back(ToBytes(EncodeIndiv(p)));
  WriteDataFile(path, kIndivRecLen, static_cast<int16_t>(people.size()), 0, recs);
}

inline void WriteMarrFile(const std::string& path, const std::vector<MarrRec>& families) {
  std::vector<std::vector<uint8_t>> recs;
  for (const MarrRec& m : families) recs.push_back(ToBytes(EncodeMarr(m)));
  WriteDataFile(path, kMarrRecLen, static_cast<int16_t>(families.size()), 0, recs);
}

// The header count and records 1..count of a NAME2.DAT.
struct NameFile {
  int16_t count = 0;
  std::vector<NameRec> names;  // names[0] is record 1
};
inline NameFile ReadNameFile(const std::string& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  NameFile f;
  if (b.size() < kNameRecLen) return f;
  f.count = DecodeHeader(std::span<const uint8_t>(b.data(), kNameRecLen)).RecordCount;
  for (size_t off = kNameRecLen; off + kNameRecLen <= b.size(); off += kNameRecLen)
    f.names.push_back(DecodeName(std::span<const uint8_t, kNameRecLen>(b.data() + off, kNameRecLen)));
  return f;
}

// Opens Path as data file FileNo (Source #2 files read-only) with Count records.
inline void OpenAs(Run& run, int16_t fileNo, const std::string& path, int16_t count) {
  const IoResult r =
      run.paf.files[fileNo].open(path, IsSource2(fileNo) ? RecordFile::Mode::ReadOnly : RecordFile::Mode::ReadWrite);
  ASSERT_TRUE(r.ok()) << path;
  CountOf(run.paf, fileNo) = count;
}

// A 17-byte name text as a test writes it: the text, zero bytes after it.
inline std::string Text17(std::string t) {
  t.resize(kNameTextLen, '\0');
  return t;
}

}  // namespace kl::test
