#pragma once
// The link checker of a data-file set: spouses, child chains, parent links, marriage
// chains, note chains, the deleted and free chains and the order of the name tree.
// It works on the bytes of the files read whole, needs no run state and changes
// nothing, so the companion tools use it as well as the program.
#include <cstdint>
#include <string>
#include <vector>

#include "paf/records.h"

namespace kl {

// The files of one data-file set as they lie on disk. Records beyond the end of a
// file read as zero bytes.
struct FileSetImage {
  std::string dir;
  std::vector<uint8_t> indiv, marr, names, notes, title, submitter;
  bool hasIndiv = false, hasMarr = false, hasNames = false, hasNotes = false, hasTitle = false, hasSubmitter = false;

  HeaderFields indivHeader() const;
  HeaderFields marrHeader() const;
  HeaderFields namesHeader() const;
  HeaderFields notesHeader() const;
  IndivRec indivRec(int16_t rin) const;  // the record image as stored (no empty-individual rule)
  MarrRec marrRec(int16_t mrin) const;
  NameRec nameRec(int16_t no) const;
  NoteRec noteRec(int16_t no) const;
  // Record 1 of REPTITL2.DAT and NAMADD2.DAT.
  std::string titleText() const;
  int16_t titleInt(int offset) const;          // the integer at 80, 84 (base RIN) or 88 (base MRIN)
  std::string submitterText(int field) const;  // field 0 = the name, 1..5 the further lines
};

// Reads the six files of directory Dir (names matched without regard to case). A
// missing file is left empty with its has-flag false; false and Error only when a
// present file cannot be read.
bool LoadFileSetImage(const std::string& dir, FileSetImage& image, std::string& error);

struct LinkProblem {
  enum class Area { FileSet, Indiv, Marr, Name, Note };
  Area area = Area::FileSet;
  int32_t record = 0;  // RIN, MRIN, name or note number; 0 for the file as a whole
  std::string text;
  bool nameOrder = false;  // a name whose key lies on the wrong side of a node above it
};

// Every inconsistency found, in the order: headers, deleted chains, individuals,
// marriages, notes, names. Every walk is bounded, so a damaged file cannot hang it.
std::vector<LinkProblem> CheckFileSetLinks(const FileSetImage& image);

// One line for a problem: "RIN 12: ...", "MRIN 3: ...", "NAME2.DAT name 7: ...".
std::string LinkProblemText(const LinkProblem& p);

}  // namespace kl
