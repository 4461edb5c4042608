#pragma once
// The pairing's choice among Source #1 candidates for one Source #2 individual,
// worked out from what is known of each record alone: the exact tests that pair at
// once, the scores that order the list the user is offered, and how much of it is
// offered. Nothing here reads a file or asks anything.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kl {

// What the pairing compares of one record, taken from it once by the caller.
struct PersonKeys {
  char sex = 0;
  std::array<int16_t, 3> nameNo{};  // surname, first and second given name
  // The date of the reference event: the first of birth, christening, death and
  // burial that the Source #2 individual has a date for (0: none).
  int32_t date = 0;
  std::string id;          // the identifier as compared (IdentifierOf)
  std::string givenSound;  // the phonetic code of the first given name
  // A candidate's pairing: the Source #2 RIN it is paired with (0: none), and
  // whether the record stands for a person at all.
  int16_t pairedWith = 0;
  bool individual = true;
};

// The exact tests: the same sex, surname and first given name and the same
// identifier (UseId: USE ID NUMBER and the candidate has one), or the same sex and
// three names and the same reference date.
bool PassesExactTest(const PersonKeys& two, const PersonKeys& one, bool useId);

// The 0-based position of the first candidate not paired yet that passes an exact
// test; -1 when none does.
int FirstExactCandidate(const PersonKeys& two, const std::vector<PersonKeys>& candidates, bool useId);

// One point for each given name of Two found among the candidate's first two, for
// the same identifier, the same reference date and the same sound of the first given
// name; 0 for a candidate paired already or no person.
int CandidateScore(const PersonKeys& two, const PersonKeys& one);

// The list offered to the user: Order holds the 0-based positions by score, highest
// first (among equal scores a later candidate before an earlier one), and the first
// Shown of them are offered: those that score, or all when none does or AskAll.
// Offer is false when nothing scores and the caller did not ask for all.
struct CandidateList {
  bool offer = false;
  std::vector<int> order;
  int shown = 0;
};
CandidateList RankCandidates(const PersonKeys& two, const std::vector<PersonKeys>& candidates, bool askAll);

}  // namespace kl
