#pragma once
// NAME2.DAT records, the in-memory name tables, and the texts shown for names and places.
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "paf/records.h"
#include "platform/text.h"

namespace kl {

struct Run;

// FileNo kNames1 or kNames2. Text receives the 17 raw bytes of NameText.
void RdName(Run& run, int16_t fileNo, int16_t nameNo, int16_t& less, std::string& text, int16_t& greater);
// kNames1 only; Text is padded with blanks, or cut, to 17 bytes. Record 0 is refused.
void WriteName(Run& run, int16_t fileNo, int16_t nameNo, int16_t less, std::string_view text, int16_t greater);

// NameTable (16 zero bytes each) and NameCross (zeros), entries 0..MaxNameSize.
void CreateNameTables(Run& run);
// Keeps the first 16 bytes of Text as NameTable entry NameNo (range-checked).
void StoreNameText(Run& run, int16_t nameNo, std::string_view text);
// The raw 16 bytes of a NameTable entry (temples are shown so), and its text up to
// the first zero byte. A name number outside 0..NumNames1 is reported through the
// counted error dialog and reads as empty.
std::string NameTableEntry(Run& run, int16_t nameNo);
std::string NameText(Run& run, int16_t nameNo);
// The Source #1 name number of a Source #2 one; out of range is reported and gives 0.
int16_t CrossName(Run& run, int16_t name2);

// A name or place text built in place (the record screens show several per record):
// room for five table entries and what stands between them.
using NameBuf = FixedText<5 * kNameTableLen + 5>;

// "SURNAME, Given1 Given2 Given3 Title" (surname in capitals when Upper is 1).
std::string IndivName(Run& run, const IndivRec& rec, int16_t upper);
void IndivName(Run& run, const IndivRec& rec, int16_t upper, NameBuf& out);
// The name of individual Rin of kIndiv1 or kIndiv2 (Source #2 names cross-referenced);
// "Not Available" for a RIN of 0 or less.
std::string ReadIndivName(Run& run, int16_t fileNo, int16_t rin);
void ReadIndivName(Run& run, int16_t fileNo, int16_t rin, NameBuf& out);

// "L1, L2, L3, L4" from NameTable.
std::string PlaceText(Run& run, const Place& place);
void PlaceText(Run& run, const Place& place, NameBuf& out);
std::string BirthPlace(Run& run, const IndivRec& rec);
std::string ChrPlace(Run& run, const IndivRec& rec);
std::string DeathPlace(Run& run, const IndivRec& rec);
std::string BurialPlace(Run& run, const IndivRec& rec);
std::string MarrPlace(Run& run, const MarrRec& rec);

// Replace the name numbers of a Source #2 record by their Source #1 numbers; links,
// dates and the other fields stay.
void NameCrossIndiv(Run& run, IndivRec& rec);
void NameCrossMarriag(Run& run, MarrRec& rec);

// ---- The name tree (pure) ----

// The key of a text: the part before its first zero byte, letters a-z in capitals.
std::string NameKey(std::string_view text);

struct NameSearch {
  int16_t found = 0;     // the name number with an equal key; 0 = not found
  int16_t parent = 0;    // not found: the last node visited (0 when the tree is empty)
  bool onLess = false;   // not found: the new text belongs on the parent's less side
  bool damaged = false;  // a link out of 1..count, or more steps than nodes (a loop)
  int16_t badNode = 0;   // damaged: the node whose link could not be followed
};
// Searches the tree rooted at name 1 over Texts (NameTable entries), Less and
// Greater (the links), for names 1..Count. Only the first 16 bytes of each entry
// take part. Never follows more than Count links.
NameSearch SearchNameTree(std::span<const std::string> texts, std::span<const int16_t> less,
                          std::span<const int16_t> greater, int16_t count, std::string_view text);

// The key of a NameTable entry made once, so that a walk down the tree compares two
// numbers per node: the first 16 bytes of NameKey (entry) zero-padded, read as one
// big-endian 128-bit number. Ordered as the keys are.
struct TableKey {
  uint64_t hi = 0, lo = 0;
  auto operator<=>(const TableKey&) const = default;
};
TableKey MakeTableKey(std::string_view entry);

// The tree held in memory while the cross-reference works on it, names 0..size-1:
// the key of each NameTable entry and its two links, side by side in 32 bytes (half a
// cache line) so that a step down reads one place.
//
// Once loaded, the tree can be indexed: when its links are sound (each name reached
// once from the root) and its keys are in order, the walk for a text that is in the
// tree always stops at the highest name holding that key, so the index gives that
// name, and the answer of the walk, without walking. Texts not in the tree, texts of
// 17 characters and trees out of order are still walked.
class NameTree {
 public:
  struct alignas(32) Node {
    TableKey key;
    int16_t link[2] = {0, 0};  // LessLink, GreaterLink
  };

  explicit NameTree(size_t size = 0);
  size_t size() const { return nodes_.size(); }
  const Node& node(size_t name) const { return nodes_[name]; }
  // Loading: name Name with its key and links (drops any index).
  void set(size_t name, const TableKey& key, int16_t less, int16_t greater);
  // Indexes names 1..Count when the tree allows it; false when it does not.
  bool index(int16_t count);
  bool indexed() const { return indexCount_ > 0; }
  // Name (the next one) added as a leaf where a search that did not find its text
  // ended: below Parent on the side taken (Parent 0: the root of an empty tree).
  void addLeaf(int16_t name, const TableKey& key, int16_t parent, bool onLess);

 private:
  friend void SearchNameTree(const NameTree&, int16_t, std::span<const std::string_view>, std::span<NameSearch>);
  static uint64_t hashOf(const TableKey& key);
  void remember(int16_t name, int16_t parent, bool onLess);
  // The answer of the walk for Key (of hash Hash) when the index holds it.
  bool lookUp(const TableKey& key, uint64_t hash, NameSearch& out) const;

  std::vector<Node> nodes_;
  // Open addressing by key: 16 bits of the key's hash over the name number, so that
  // only a likely name is read to compare keys; 0 = free.
  std::vector<uint32_t> slots_;
  std::vector<int16_t> parent_;  // of each indexed name, and whether it is its less child
  std::vector<uint8_t> onLess_;
  int16_t indexCount_ = 0;  // the names indexed (1..it); 0 = no index
};
// The names by their key alone, for a tree that is out of order: a walk down such a
// tree misses a text held on the wrong side of a node, and the text would then be
// added a second time.
class NameKeyIndex {
 public:
  // A key held already keeps its lower name.
  void add(int16_t name, const TableKey& key);
  // The name holding the key of Text; 0 when none does, or when Text has 17
  // characters (no table entry holds so many, as the walk has it too).
  int16_t find(std::string_view text) const;

 private:
  struct KeyHash {
    size_t operator()(const TableKey& k) const;
  };
  std::unordered_map<TableKey, int16_t, KeyHash> names_;
};

// SearchNameTree over Tree (names 1..Count).
NameSearch SearchNameTree(const NameTree& tree, int16_t count, std::string_view text);
// The same for several texts at once, Out (k) the answer for Texts (k): the walks go
// down side by side so that the reads of their nodes from memory overlap.
void SearchNameTree(const NameTree& tree, int16_t count, std::span<const std::string_view> texts,
                    std::span<NameSearch> out);
// Earlier, the answer of a search for Text, brought up to date after leaves have
// been added (with addLeaf; Count the names now): the answer a search from the root
// gives now. A text found stays found; one not found is followed on from where its
// walk ended, as the links it followed are still the same.
NameSearch ContinueNameSearch(const NameTree& tree, int16_t count, std::string_view text, const NameSearch& earlier);

}  // namespace kl
