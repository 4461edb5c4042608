#include "paf/names.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
  // In place: the entry already has room for its 16 bytes.
  std::string& e = p.NameTable[nameNo];
  e.assign(text.substr(0, std::min<size_t>(text.size(), kNameTableLen)));
  e.resize(kNameTableLen, '\0');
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

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

uint64_t loadBigEndian(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

// Eight bytes at once (the first in the top byte): letters a-z in capitals, and every
// byte from the first zero byte on zero. Ended: a zero byte was met.
uint64_t keyWord(uint64_t v, bool& ended) {
  const uint64_t low7 = v & ~kHigh;
  const uint64_t zero = ~(((low7 + ~kHigh) | v) | ~kHigh);  // 0x80 in each zero byte
  if (zero != 0) {
    ended = true;
    const int top = 63 - std::countl_zero(zero);  // the first zero byte's top bit
    v = top == 63 ? 0 : v & (~uint64_t{0} << (top + 1));
  }
  const uint64_t atLeastA = (v & ~kHigh) + kOnes * (0x80 - 'a');
  const uint64_t pastZ = (v & ~kHigh) + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = atLeastA & ~pastZ & ~v & kHigh;
  return v ^ (lower >> 2);  // 0x20 off each small letter
}

}  // namespace

TableKey MakeTableKey(std::string_view entry) {
  constexpr size_t kLen = kNameTableLen;
  uint8_t b[kLen] = {};
  if (!entry.empty()) std::memcpy(b, entry.data(), std::min(entry.size(), kLen));
  TableKey k;
  bool ended = false;
  k.hi = keyWord(loadBigEndian(b), ended);
  if (!ended) k.lo = keyWord(loadBigEndian(b + 8), ended);
  return k;
}

namespace {

__extension__ using Key128 = unsigned __int128;
Key128 wide(const TableKey& k) { return (Key128{k.hi} << 64) | k.lo; }

// KeyOf (node) gives the TableKey of a node known to be in range, LinkOf (node,
// greater) one of its links.
template <class KeyOf, class LinkOf>
NameSearch searchTree(size_t size, KeyOf keyOf, LinkOf linkOf, int16_t count, std::string_view text) {
  NameSearch r;
  if (count <= 0) return r;
  const std::string_view t = text.substr(0, text.find('\0'));
  const Key128 key = wide(MakeTableKey(t));
  // A 17th byte, which no table key has: with the first 16 equal the text is the greater.
  const bool longer = t.size() > kNameTableLen;
  int16_t node = 1;
  int16_t from = 0;
  for (int steps = 0; node != 0; ++steps) {
    if (node < 1 || node > count || static_cast<size_t>(node) >= size || steps > count) {
      r.damaged = true;
      r.badNode = from;
      return r;
    }
    const Key128 k = wide(keyOf(node));
    if (key == k && !longer) {
      r.found = node;
      return r;
    }
    // Equal here means the longer text. Taken without a branch: the way down is as
    // good as random, a guess would be wrong half the time.
    const bool greater = key >= k;
    r.parent = node;
    r.onLess = !greater;
    from = node;
    node = linkOf(node, greater);
  }
  return r;
}

}  // namespace

NameSearch SearchNameTree(std::span<const std::string> texts, std::span<const int16_t> less,
                          std::span<const int16_t> greater, int16_t count, std::string_view text) {
  auto keyOf = [&](int16_t node) { return MakeTableKey(texts[static_cast<size_t>(node)]); };
  auto linkOf = [&](int16_t node, bool g) { return (g ? greater : less)[static_cast<size_t>(node)]; };
  return searchTree(std::min({texts.size(), less.size(), greater.size()}), keyOf, linkOf, count, text);
}

NameSearch SearchNameTree(std::span<const NameNode> nodes, int16_t count, std::string_view text) {
  auto keyOf = [&](int16_t node) { return nodes[static_cast<size_t>(node)].key; };
  auto linkOf = [&](int16_t node, bool g) { return nodes[static_cast<size_t>(node)].link[g]; };
  return searchTree(nodes.size(), keyOf, linkOf, count, text);
}

}  // namespace kl
