#pragma once

// The readers of annotated documents, whose segments and tokens are already
// marked up:
//   "txs": <s id="..."> segments of <tok attr="...">form</tok> tokens, every
//          attribute of a token kept as one of its items;
//   "ces": cesAna segments <s>, either of <tok> tokens whose form, lemma,
//          category and description are the texts of their <orth>, <base>,
//          <ctag> and <msd> elements, or of plain text cut by the sentence
//          rules;
//   "xip": parser output: one segment per <LUNIT>, its <TOKEN>s inside
//          nested <NODE>s with their <FEATURE>s and <READING>s, and its
//          <DEPENDENCY> relations with their <PARAMETER>s.
//
// Common to the three: element and attribute names are matched whole and
// without regard to case, attribute values may be single- or double-quoted,
// entities are decoded in texts and attribute values. While a segment (or a
// token) is open its text is kept whole around inline elements, joined by
// one blank where the source had white space. A closing tag that finds
// nothing open is logged and skipped; a segment still open when its file
// ends is recorded there with a log line, and nothing of one file's reading
// state is carried into the next file.

#include <string>

#include "document/etat_entree.h"
#include "foundation/etat.h"
#include "readers/lecture.h"

namespace brivel {

// One tag of an annotated document: element name lower-cased ("/" + name
// for a closing tag), its attribute text, and whether it is an empty
// element (<tok .../>).
struct BaliseAnnotee {
  std::string element;
  std::string attributs;
  bool vide = false;
};

// The tag handlers. Each handles one tag of its format and never ends the
// reading.
void traiterbalisetxs(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b);
void traiterbaliseces(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b);
void traiterbalisexip(EtatFondation& g, EtatLecture& etat, const BaliseAnnotee& b);

// The reading loops of one file of each format.
void liretxs(EtatFondation& g, EtatLecture& etat);
void lireces(EtatFondation& g, EtatLecture& etat);
void lirexip(EtatFondation& g, EtatLecture& etat);

// End of a file of each format: a segment left open recorded (with a log
// line), the reader state cleared.
void fintxs(EtatFondation& g, EtatLecture& etat);
void finces(EtatFondation& g, EtatLecture& etat);
void finxip(EtatFondation& g, EtatLecture& etat);

// The features list with f appended, unless it holds f already.
void addfeature(listechaine& features, const std::string& f);

}  // namespace brivel
