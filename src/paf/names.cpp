#include "paf/names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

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
  if (fileNo != kNames1 && fileNo != kNames2) {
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
  if (fileNo != kNames1) {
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

[[gnu::noinline]] bool reportName(Run& run, int16_t nameNo) {
  if (nameNo == 0 && run.paf.NameTable.empty()) return false;
  DisplayErrorG(run, 15, "Name #" + NumText(nameNo) + " out of range in NameTable");
  return false;
}

inline bool nameInRange(Run& run, int16_t nameNo) {
  const PafState& p = run.paf;
  if (nameNo >= 0 && nameNo <= p.NumNames1 && static_cast<size_t>(nameNo) < p.NameTable.size()) return true;
  return reportName(run, nameNo);
}

// NameText without a copy: names and places are put together for every record shown.
std::string_view nameView(Run& run, int16_t nameNo) {
  if (!nameInRange(run, nameNo)) return {};
  const std::string& e = run.paf.NameTable[static_cast<size_t>(nameNo)];
  // An entry is 16 bytes: its first zero byte found eight at a time (the lowest
  // marked byte of a little-endian word is the first zero in memory).
  size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (uint64_t w; n + 8 <= e.size(); n += 8) {
      std::memcpy(&w, e.data() + n, sizeof w);
      if (const uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull)
        return std::string_view(e.data(), n + static_cast<size_t>(std::countr_zero(zero)) / 8);
    }
  }
  while (n < e.size() && e[n] != '\0') ++n;
  return std::string_view(e.data(), n);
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

std::string NameText(Run& run, int16_t nameNo) { return std::string(nameView(run, nameNo)); }

int16_t CrossName(Run& run, int16_t name2) {
  const PafState& p = run.paf;
  if (name2 == 0) return 0;
  if (name2 > 0 && name2 <= p.NumNames2 && static_cast<size_t>(name2) < p.NameCross.size()) return p.NameCross[name2];
  DisplayErrorG(run, 15, "Source #2 Name #" + NumText(name2) + " out of range in NameCross");
  return 0;
}

void IndivName(Run& run, const IndivRec& rec, int16_t upper, NameBuf& out) {
  out.append(nameView(run, rec.NameNo[0]));
  if (upper == 1)
    for (size_t i = 0; i < out.size(); ++i) out.data()[i] = UpperAscii(out.data()[i]);
  out.append(", ");
  for (int k = 1; k <= 4; ++k) {
    if (k > 1) out.push_back(' ');
    out.append(nameView(run, rec.NameNo[k]));
  }
}

std::string IndivName(Run& run, const IndivRec& rec, int16_t upper) {
  NameBuf name;
  IndivName(run, rec, upper, name);
  return name.str();
}

void ReadIndivName(Run& run, int16_t fileNo, int16_t rin, NameBuf& out) {
  Trace t(run, "ReadIndivName$");
  if (rin <= 0) {
    out.append("Not Available");
    return;
  }
  IndivRec rec;
  ReadIndiv(run, fileNo, rin, rec);
  if (fileNo == kIndiv2) NameCrossIndiv(run, rec);
  IndivName(run, rec, 1, out);
}

std::string ReadIndivName(Run& run, int16_t fileNo, int16_t rin) {
  NameBuf name;
  ReadIndivName(run, fileNo, rin, name);
  return name.str();
}

void PlaceText(Run& run, const Place& place, NameBuf& out) {
  for (size_t k = 0; k < place.size(); ++k) {
    if (k > 0) out.append(", ");
    out.append(nameView(run, place[k]));
  }
}

std::string PlaceText(Run& run, const Place& place) {
  NameBuf text;
  PlaceText(run, place, text);
  return text.str();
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

uint64_t loadBigEndian(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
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
  char b[kLen] = {};
  const char* p = entry.data();
  // Table entries and record texts are 16 or 17 bytes: they are read in place.
  if (entry.size() < kLen) {
    if (!entry.empty()) std::memcpy(b, entry.data(), entry.size());
    p = b;
  }
  TableKey k;
  bool ended = false;
  k.hi = keyWord(loadBigEndian(p), ended);
  if (!ended) k.lo = keyWord(loadBigEndian(p + 8), ended);
  return k;
}

namespace {

__extension__ using Key128 = unsigned __int128;
Key128 wide(const TableKey& k) { return (Key128{k.hi} << 64) | k.lo; }

// A 17th byte before the first zero byte, which no table key has: with the first 16
// equal, such a text is the greater.
bool longerThanKey(std::string_view text) {
  return text.size() > kNameTableLen && text.substr(0, kNameTableLen + 1).find('\0') == std::string_view::npos;
}

// One walk down the tree from the root. KeyOf (node) gives the TableKey of a node
// known to be in range, LinkOf (node, greater) one of its links.
class Walk {
 public:
  Walk(int16_t count, std::string_view text) : key_(wide(MakeTableKey(text))), longer_(longerThanKey(text)) {
    if (count <= 0) node_ = 0;
  }
  // On from Node, reached from the answer so far.
  Walk(std::string_view text, int16_t node, const NameSearch& sofar) : Walk(1, text) {
    node_ = node;
    from_ = sofar.parent;
    r_ = sofar;
  }
  const NameSearch& result() const { return r_; }

  // One node; false once the answer is known.
  template <class KeyOf, class LinkOf>
  bool step(size_t size, KeyOf keyOf, LinkOf linkOf, int16_t count) {
    if (node_ == 0) return false;
    if (node_ < 1 || node_ > count || static_cast<size_t>(node_) >= size || steps_ > count) {
      r_.damaged = true;
      r_.badNode = from_;
      node_ = 0;
      return false;
    }
    const Key128 k = wide(keyOf(node_));
    if (key_ == k && !longer_) {
      r_.found = node_;
      node_ = 0;
      return false;
    }
    const bool greater = key_ >= k;  // equal here means the longer text
    r_.parent = node_;
    r_.onLess = !greater;
    from_ = node_;
    node_ = linkOf(node_, greater);
    ++steps_;
    return node_ != 0;
  }

 private:
  Key128 key_ = 0;
  bool longer_ = false;
  int16_t node_ = 1, from_ = 0;
  int steps_ = 0;
  NameSearch r_;
};

}  // namespace

NameSearch SearchNameTree(std::span<const std::string> texts, std::span<const int16_t> less,
                          std::span<const int16_t> greater, int16_t count, std::string_view text) {
  auto keyOf = [&](int16_t node) { return MakeTableKey(texts[static_cast<size_t>(node)]); };
  auto linkOf = [&](int16_t node, bool g) { return (g ? greater : less)[static_cast<size_t>(node)]; };
  const size_t size = std::min({texts.size(), less.size(), greater.size()});
  Walk w(count, text);
  while (w.step(size, keyOf, linkOf, count)) {
  }
  return w.result();
}

namespace {
uint64_t mixKey(const TableKey& key) {
  const uint64_t h = (key.hi * 0x9E3779B97F4A7C15ull) ^ (key.lo * 0xC2B2AE3D27D4EB4Full);
  return h ^ (h >> 29);
}
}  // namespace

size_t NameKeyIndex::KeyHash::operator()(const TableKey& k) const { return static_cast<size_t>(mixKey(k)); }

void NameKeyIndex::add(int16_t name, const TableKey& key) { names_.try_emplace(key, name); }

int16_t NameKeyIndex::find(std::string_view text) const {
  if (longerThanKey(text)) return 0;
  const auto it = names_.find(MakeTableKey(text));
  return it == names_.end() ? 0 : it->second;
}

NameTree::NameTree(size_t size) : nodes_(size) {}

void NameTree::set(size_t name, const TableKey& key, int16_t less, int16_t greater) {
  nodes_[name] = {key, {less, greater}};
  indexCount_ = 0;
}

uint64_t NameTree::hashOf(const TableKey& key) { return mixKey(key); }

void NameTree::remember(int16_t name, int16_t parent, bool onLess) {
  const auto n = static_cast<size_t>(name);
  parent_[n] = parent;
  onLess_[n] = onLess;
  const uint64_t h = hashOf(nodes_[n].key);
  const auto tag = static_cast<uint32_t>(h >> 48) << 16;
  // A key held already stays with its higher name.
  for (size_t s = h & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
    const uint32_t e = slots_[s];
    if (e == 0) {
      slots_[s] = tag | static_cast<uint16_t>(name);
      return;
    }
    if ((e & 0xFFFF0000u) == tag && nodes_[e & 0xFFFFu].key == nodes_[n].key) return;
  }
}

bool NameTree::lookUp(const TableKey& key, uint64_t hash, NameSearch& out) const {
  const auto tag = static_cast<uint32_t>(hash >> 48) << 16;
  for (size_t s = hash & (slots_.size() - 1); slots_[s] != 0; s = (s + 1) & (slots_.size() - 1)) {
    const uint32_t e = slots_[s];
    const size_t name = e & 0xFFFFu;
    if ((e & 0xFFFF0000u) == tag && nodes_[name].key == key) {
      out = NameSearch{};
      out.found = static_cast<int16_t>(name);
      out.parent = parent_[name];
      out.onLess = onLess_[name] != 0;
      return true;
    }
  }
  return false;
}

bool NameTree::index(int16_t count) {
  indexCount_ = 0;
  if (count <= 0 || static_cast<size_t>(count) >= nodes_.size()) return false;
  size_t cap = 1;
  while (cap < 2 * nodes_.size()) cap *= 2;
  slots_.assign(cap, 0);
  parent_.assign(nodes_.size(), 0);
  onLess_.assign(nodes_.size(), 0);
  // Level by level from the root, each name reached once, each key within the keys
  // of the names above it that it lies between (so the keys are in order); the names
  // are remembered from the top down, so that a key held twice keeps its higher name.
  // The names of a level are known before they are read, so their reads overlap.
  struct Visit {
    TableKey low, high;  // the keys it must lie between
    int16_t name, parent;
    bool hasLow, hasHigh, onLess;
  };
  std::vector<uint8_t> seen(static_cast<size_t>(count) + 1, 0);
  std::vector<Visit> queue;
  queue.reserve(static_cast<size_t>(count));
  queue.push_back({{}, {}, 1, 0, false, false, false});
  seen[1] = 1;
  bool ok = true;
  for (size_t at = 0; ok && at < queue.size(); ++at) {
    const Visit v = queue[at];
    const Node& nd = nodes_[static_cast<size_t>(v.name)];
    if ((v.hasLow && v.low > nd.key) || (v.hasHigh && nd.key > v.high)) {
      ok = false;
      break;
    }
    remember(v.name, v.parent, v.onLess);
    for (const bool greater : {false, true}) {
      const int16_t c = nd.link[greater];
      if (c == 0) continue;
      if (c < 1 || c > count || seen[static_cast<size_t>(c)]++) {
        ok = false;
        break;
      }
      __builtin_prefetch(&nodes_[static_cast<size_t>(c)]);
      if (greater) queue.push_back({nd.key, v.high, c, v.name, true, v.hasHigh, false});
      else queue.push_back({v.low, nd.key, c, v.name, v.hasLow, true, true});
    }
  }
  if (!ok) {
    slots_ = {};
    parent_ = {};
    onLess_ = {};
    return false;
  }
  indexCount_ = count;
  return true;
}

void NameTree::addLeaf(int16_t name, const TableKey& key, int16_t parent, bool onLess) {
  nodes_[static_cast<size_t>(name)] = {key, {0, 0}};
  if (parent > 0) nodes_[static_cast<size_t>(parent)].link[onLess ? 0 : 1] = name;
  if (indexCount_ > 0 && name == indexCount_ + 1) {
    remember(name, parent, onLess);
    indexCount_ = name;
  } else {
    indexCount_ = 0;
  }
}

NameSearch SearchNameTree(const NameTree& tree, int16_t count, std::string_view text) {
  NameSearch out;
  const std::string_view texts[] = {text};
  SearchNameTree(tree, count, texts, std::span(&out, 1));
  return out;
}

void SearchNameTree(const NameTree& tree, int16_t count, std::span<const std::string_view> texts,
                    std::span<NameSearch> out) {
  constexpr size_t kAtOnce = 32;
  const size_t size = tree.size();
  const NameTree::Node* nodes = tree.nodes_.data();
  const bool indexed = tree.indexCount_ > 0 && tree.indexCount_ == count;
  for (size_t first = 0; first < texts.size() && first < out.size(); first += kAtOnce) {
    const size_t n = std::min({kAtOnce, texts.size() - first, out.size() - first});
    uint64_t hi[kAtOnce], lo[kAtOnce];
    bool longer[kAtOnce], side[kAtOnce];
    int16_t cur[kAtOnce], from[kAtOnce];
    uint32_t going = 0;
    uint64_t hash[kAtOnce];
    for (size_t j = 0; j < n; ++j) {
      const TableKey k = MakeTableKey(texts[first + j]);
      hi[j] = k.hi;
      lo[j] = k.lo;
      longer[j] = longerThanKey(texts[first + j]);
      cur[j] = count > 0 ? 1 : 0;
      from[j] = 0;
      side[j] = false;
      out[first + j] = NameSearch{};
      if (indexed) {
        hash[j] = NameTree::hashOf(k);
        __builtin_prefetch(&tree.slots_[hash[j] & (tree.slots_.size() - 1)]);
      }
    }
    for (size_t j = 0; j < n; ++j) {
      if (indexed && !longer[j] && tree.lookUp({hi[j], lo[j]}, hash[j], out[first + j])) continue;
      if (cur[j]) going |= 1u << j;
    }
    // The walks as Walk takes them, side by side: a round takes each one node
    // further, and while one waits for its node to come from memory the others go on.
    auto stop = [&](int j) {
      NameSearch& r = out[first + static_cast<size_t>(j)];
      r.parent = from[j];
      r.onLess = from[j] != 0 && !side[j];
      going &= ~(1u << j);
      return &r;
    };
    // going is cleared through stop(); the loop ends when every walk has stopped.
    for (int steps = 0;; ++steps) {
      if (going == 0) break;
      for (uint32_t left = going; left != 0; left &= left - 1) {
        const int j = std::countr_zero(left);
        const int16_t node = cur[j];
        if (node < 1 || node > count || static_cast<size_t>(node) >= size || steps > count) [[unlikely]] {
          NameSearch* r = stop(j);
          r->damaged = true;
          r->badNode = from[j];
          continue;
        }
        const NameTree::Node& nd = nodes[node];
        // Which way, without a branch: it is as good as random.
        bool greater = (hi[j] > nd.key.hi) | ((hi[j] == nd.key.hi) & (lo[j] > nd.key.lo));
        if ((hi[j] == nd.key.hi) & (lo[j] == nd.key.lo)) [[unlikely]] {
          if (!longer[j]) {
            stop(j)->found = node;
            continue;
          }
          greater = true;  // the longer text
        }
        from[j] = node;
        side[j] = greater;
        const int16_t next = nd.link[greater];
        cur[j] = next;
        if (next == 0) stop(j);
        else if (next > 0 && static_cast<size_t>(next) < size) __builtin_prefetch(&nodes[next]);
      }
    }
  }
}

NameSearch ContinueNameSearch(const NameTree& tree, int16_t count, std::string_view text, const NameSearch& earlier) {
  if (earlier.found > 0) return earlier;
  if (earlier.damaged || earlier.parent <= 0 || static_cast<size_t>(earlier.parent) >= tree.size())
    return SearchNameTree(tree, count, text);
  const int16_t next = tree.node(static_cast<size_t>(earlier.parent)).link[earlier.onLess ? 0 : 1];
  if (next == 0) return earlier;
  auto keyOf = [&](int16_t node) { return tree.node(static_cast<size_t>(node)).key; };
  auto linkOf = [&](int16_t node, bool g) { return tree.node(static_cast<size_t>(node)).link[g]; };
  Walk w(text, next, earlier);
  while (w.step(tree.size(), keyOf, linkOf, count)) {
  }
  return w.result();
}

}  // namespace kl
