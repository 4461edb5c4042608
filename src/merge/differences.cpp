/*
 * Builds the list of differing fields for a pair of individuals or marriages. Each function fills
 * a table that pairs a field with the result of comparing it, and differing() keeps the rows
 * marked true. The field's type selects the comparison: dates by their text, the ID by its trimmed
 * text, everything else by plain inequality.
 */
#include "merge/differences.h"

#include "paf/dates.h"

namespace kl {

namespace {

// The same bytes give the same text: only dates stored differently have their
// texts made (two stored forms can read the same).
bool differs(const Date4& a, const Date4& b) {
  if (a == b) return false;
  int16_t year = 0;
  return Date4Text(DateBytes(a), year) != Date4Text(DateBytes(b), year);
}

bool differs(const Date3& a, const Date3& b) {
  if (a == b) return false;
  return Date3Text(DateBytes(a)) != Date3Text(DateBytes(b));
}

// Takes every type but Date4 and Date3, whose non-template overloads win on an exact match.
template <class T>
bool differs(const T& a, const T& b) {
  return a != b;
}

// The fields of a table {field, whether it differs} that differ, in table order.
template <class F, size_t N>
std::vector<F> differing(const std::pair<F, bool> (&fields)[N]) {
  std::vector<F> out;
  size_t n = 0;
  // Counted first so that the vector is allocated once, at its final size.
  for (const auto& f : fields) n += f.second ? 1 : 0;
  out.reserve(n);
  for (const auto& [field, differ] : fields)
    if (differ) out.push_back(field);
  return out;
}

}  // namespace

namespace {

// The view points into rec and is valid only as long as rec is; TrimmedId returns a copy.
std::string_view trimmedIdView(const IndivRec& rec) {
  std::string_view s(rec.IdNumber.data(), rec.IdNumber.size());
  // An ID that fills its field has no code 0: find then gives npos and substr keeps the whole
  // field.
  s = s.substr(0, s.find('\0'));
  const size_t a = s.find_first_not_of(' ');
  // An all-blank ID equals an empty one; without this return, substr would throw on npos.
  if (a == std::string_view::npos) return {};
  // For "  AB12 " a is 2 and the last non-blank is at 5, so 5 - 2 + 1 = 4 characters remain.
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::string TrimmedId(const IndivRec& rec) { return std::string(trimmedIdView(rec)); }

std::vector<IndivField> IndivDifferences(const IndivRec& a, const IndivRec& b) {
  using F = IndivField;
  // Row order is the order of the result, so a new row belongs where its question should come.
  const std::pair<F, bool> fields[] = {
      {F::Name, differs(a.NameNo, b.NameNo)},
      {F::Sex, differs(a.Sex, b.Sex)},
      {F::Id, trimmedIdView(a) != trimmedIdView(b)},
      {F::BirthDate, differs(a.BirthDate, b.BirthDate)},
      {F::BirthPlace, differs(a.BirthPlace, b.BirthPlace)},
      {F::ChrDate, differs(a.ChrDate, b.ChrDate)},
      {F::ChrPlace, differs(a.ChrPlace, b.ChrPlace)},
      {F::DeathDate, differs(a.DeathDate, b.DeathDate)},
      {F::DeathPlace, differs(a.DeathPlace, b.DeathPlace)},
      {F::BurialDate, differs(a.BurialDate, b.BurialDate)},
      {F::BurialPlace, differs(a.BurialPlace, b.BurialPlace)},
      {F::SealParDate, differs(a.SealParDate, b.SealParDate)},
      {F::SealParTemple, differs(a.SealParTemple, b.SealParTemple)},
      {F::BaptDate, differs(a.BaptDate, b.BaptDate)},
      {F::BaptTemple, differs(a.BaptTemple, b.BaptTemple)},
      {F::EndowDate, differs(a.EndowDate, b.EndowDate)},
      {F::EndowTemple, differs(a.EndowTemple, b.EndowTemple)},
  };
  return differing(fields);
}

std::vector<MarrField> MarrDifferences(const MarrRec& a, const MarrRec& b) {
  using F = MarrField;
  const std::pair<F, bool> fields[] = {
      {F::MarrDate, differs(a.MarrDate, b.MarrDate)}, {F::MarrPlace, differs(a.MarrPlace, b.MarrPlace)},
      {F::SealDate, differs(a.SealDate, b.SealDate)}, {F::SealTemple, differs(a.SealTemple, b.SealTemple)},
      {F::Divorced, differs(a.Divorced, b.Divorced)},
  };
  return differing(fields);
}

}  // namespace kl
