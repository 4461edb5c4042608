#include "paf/names.h"

#include <algorithm>

#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

void RdName(Run& run, int16_t fileNo, int16_t nameNo, int16_t& less, std::string& text, int16_t& greater) {
  RoutineName rn(run, "RdName");
  NameImage img{};
  if (fileNo != fileno::Name1 && fileNo != fileno::Name2) {
    DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in RdName");
  } else if (nameNo >= 0) {
    ReadRecord(run, fileNo, nameNo, img);
  }
  const NameRec r = DecodeName(img);
  less = r.LessLink;
  text = r.NameText;
  greater = r.GreaterLink;
}

void WriteName(Run& run, int16_t fileNo, int16_t nameNo, int16_t less, std::string_view text, int16_t greater) {
  RoutineName rn(run, "WriteName");
  if (fileNo != fileno::Name1) {
    DisplayErrorG(run, 15, "File number" + NumText(fileNo) + " can't be written in WriteName");
    return;
  }
  if (nameNo <= 0) {
    DisplayErrorG(run, 15, "Trying to over write Record 0 with a Name. ");
    return;
  }
  WriteRecord(run, fileNo, nameNo, EncodeName(less, text, greater));
}

void CreateNameTables(Run& run) {
  const size_t n = static_cast<size_t>(std::max<int16_t>(run.settings.MaxNameSize, 0)) + 1;
  run.paf.NameTable.assign(n, std::string(kNameTableLen, '\0'));
  run.paf.NameCross.assign(n, 0);
}

namespace {

bool nameInRange(Run& run, int16_t nameNo) {
  const PafState& p = run.paf;
  if (nameNo == 0 && p.NameTable.empty()) return false;
  if (nameNo >= 0 && nameNo <= p.NumNames1 && static_cast<size_t>(nameNo) < p.NameTable.size()) return true;
  DisplayErrorG(run, 15, "Name #" + NumText(nameNo) + " out of range in NameTable");
  return false;
}

}  // namespace

void StoreNameText(Run& run, int16_t nameNo, std::string_view text) {
  PafState& p = run.paf;
  if (nameNo <= 0 || static_cast<size_t>(nameNo) >= p.NameTable.size()) {
    DisplayErrorG(run, 15, "Name #" + NumText(nameNo) + " out of range in NameTable");
    return;
  }
  std::string e(text.substr(0, std::min<size_t>(text.size(), kNameTableLen)));
  e.resize(kNameTableLen, '\0');
  p.NameTable[nameNo] = std::move(e);
}

std::string NameTableEntry(Run& run, int16_t nameNo) {
  if (!nameInRange(run, nameNo)) return std::string(kNameTableLen, '\0');
  return run.paf.NameTable[nameNo];
}

std::string NameText(Run& run, int16_t nameNo) {
  if (!nameInRange(run, nameNo)) return {};
  return UpToNul(run.paf.NameTable[nameNo]);
}

int16_t CrossName(Run& run, int16_t name2) {
  const PafState& p = run.paf;
  if (name2 == 0) return 0;
  if (name2 > 0 && name2 <= p.NumNames2 && static_cast<size_t>(name2) < p.NameCross.size())
    return p.NameCross[name2];
  DisplayErrorG(run, 15, "Source #2 Name #" + NumText(name2) + " out of range in NameCross");
  return 0;
}

std::string IndivName(Run& run, const IndivRec& rec, int16_t upper) {
  std::string s = NameText(run, rec.NameNo[0]);
  if (upper == 1) s = UpperAscii(s);
  s += ", ";
  for (int k = 1; k <= 4; ++k) {
    if (k > 1) s += ' ';
    s += NameText(run, rec.NameNo[k]);
  }
  return s;
}

std::string ReadIndivName(Run& run, int16_t fileNo, int16_t rin) {
  Trace t(run, "ReadIndivName$");
  if (rin <= 0) return "Not Available";
  IndivRec rec;
  ReadIndiv(run, fileNo, rin, rec);
  if (fileNo == fileno::Indiv2) NameCrossIndiv(run, rec);
  return IndivName(run, rec, 1);
}

std::string PlaceText(Run& run, const Place& place) {
  std::string s = NameText(run, place[0]);
  for (size_t k = 1; k < place.size(); ++k) s += ", " + NameText(run, place[k]);
  return s;
}

std::string BirthPlace(Run& run, const IndivRec& rec) { return PlaceText(run, rec.BirthPlace); }
std::string ChrPlace(Run& run, const IndivRec& rec) { return PlaceText(run, rec.ChrPlace); }
std::string DeathPlace(Run& run, const IndivRec& rec) { return PlaceText(run, rec.DeathPlace); }
std::string BurialPlace(Run& run, const IndivRec& rec) { return PlaceText(run, rec.BurialPlace); }
std::string MarrPlace(Run& run, const MarrRec& rec) { return PlaceText(run, rec.MarrPlace); }

void NameCrossIndiv(Run& run, IndivRec& rec) {
  Trace t(run, "NameCrossIndiv");
  auto x = [&](int16_t& n) { n = CrossName(run, n); };
  for (int16_t& n : rec.NameNo) x(n);
  for (Place* p : {&rec.BirthPlace, &rec.ChrPlace, &rec.DeathPlace, &rec.BurialPlace})
    for (int16_t& n : *p) x(n);
  x(rec.BaptTemple);
  x(rec.EndowTemple);
  x(rec.SealParTemple);
}

void NameCrossMarriag(Run& run, MarrRec& rec) {
  Trace t(run, "NameCrossMarriag");
  for (int16_t& n : rec.MarrPlace) n = CrossName(run, n);
  rec.SealTemple = CrossName(run, rec.SealTemple);
}

std::string NameKey(std::string_view text) { return UpperAscii(UpToNul(text)); }

NameSearch SearchNameTree(std::span<const std::string> texts, std::span<const int16_t> less,
                          std::span<const int16_t> greater, int16_t count, std::string_view text) {
  NameSearch r;
  if (count <= 0) return r;
  const std::string key = NameKey(text);
  auto valid = [&](int16_t n) {
    return n >= 1 && n <= count && static_cast<size_t>(n) < texts.size() && static_cast<size_t>(n) < less.size() &&
           static_cast<size_t>(n) < greater.size();
  };
  int16_t node = 1;
  int16_t from = 0;
  for (int steps = 0; node != 0; ++steps) {
    if (!valid(node) || steps > count) {
      r.damaged = true;
      r.badNode = from;
      return r;
    }
    const std::string_view entry(texts[node].data(), std::min<size_t>(texts[node].size(), kNameTableLen));
    const std::string nodeKey = NameKey(entry);
    const int c = key.compare(nodeKey);
    if (c == 0) {
      r.found = node;
      return r;
    }
    r.parent = node;
    r.onLess = c < 0;
    from = node;
    node = c < 0 ? less[node] : greater[node];
  }
  return r;
}

}  // namespace kl
