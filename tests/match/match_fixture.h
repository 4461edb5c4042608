#pragma once
// Two small PAF file sets on disk, opened as Source #1 and Source #2, with a name
// table both share (Source #2 name n is Source #1 name n), a log file, the match
// tables allocated, and a scripted terminal.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/records.h"
#include "support/log_text.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {

// A person for a fixture: sex, surname and given names as texts (added to the name
// table), a birth year (0 = no date) and an ID.
struct Person {
  char sex = 'M';
  std::string surname;
  std::string given1;
  std::string given2;
  int birthYear = 0;
  std::string id;
};
inline Person P(char sex, std::string surname, std::string given1 = "", std::string given2 = "", int birthYear = 0,
                std::string id = "") {
  return Person{sex, std::move(surname), std::move(given1), std::move(given2), birthYear, std::move(id)};
}

class MatchFixture {
 public:
  MatchFixture();
  ~MatchFixture();

  // The name number of a text, added to the shared table when new; "" is 0.
  int16_t Name(const std::string& text);
  IndivRec MakeIndiv(int16_t rin, const Person& p);

  // Records of each source, RIN / MRIN = position + 1. Fill them, then Open().
  std::vector<IndivRec> indiv1, indiv2;
  std::vector<MarrRec> marr1, marr2;
  IndivRec& AddIndiv1(const Person& p);
  IndivRec& AddIndiv2(const Person& p);
  MarrRec& AddMarr1(int16_t husband, int16_t wife);
  MarrRec& AddMarr2(int16_t husband, int16_t wife);
  // Links children (youngest first) into marriage Mrin of a source.
  void LinkChildren(std::vector<IndivRec>& indivs, MarrRec& marr, const std::vector<int16_t>& youngestFirst);

  // Writes and opens the files, loads the names, allocates the match tables, opens the log.
  void Open();

  // What the log holds so far.
  std::string Log() { return LogFileText(run); }
  // The Source #1 RINs of the candidates the manual pairing showed, in order (read
  // from the screens presented while its question was up).
  std::vector<int16_t> OfferedRins() const;

  ScriptedTerminal term;
  Run run{&term};

 private:
  TempDir root_{"kl_match"};
  std::vector<std::string> names_;
};

}  // namespace kl::test
