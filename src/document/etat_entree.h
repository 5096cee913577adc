#pragma once

// The input module's own state: the document being read with the stores it
// is written into, its counters, its reading parameters and what a reader
// collects between an opening and a closing tag. Shared by the reading
// driver, the format readers, the recorders and the alignment-file readers,
// and reset (a fresh value) before each of the two texts of a run; the
// readers add the read buffer of their character input (readers/lecture.h).
//
// An entry that holds at most one value is a std::optional (empty: no
// value), an index handle a pointer (nullptr: absent); a flag is a bool;
// baliseinterne is the one entry holding many.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/segmentation.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"
#include "foundation/token.h"

namespace brivel {

// The token types of the document being read, held by the recorders
// (document/enregistrement.h).
struct TypesEnCours;

struct EtatEntree {
  // The stores of the document being read, set before its first unit and
  // cleared after it: the index handles of its token store ("index1" key,
  // "index2" code, "index3" form) and of its segment store ("index1" number,
  // "index2" id, "index3" pre-alignment marks).
  store::Index* treetokkey = nullptr;
  store::Index* treetokcode = nullptr;
  store::Index* treetokforme = nullptr;
  store::Index* treesegnum = nullptr;
  store::Index* treesegid = nullptr;
  store::Index* treesegpreal = nullptr;
  std::optional<std::uint32_t> nbseg;  // segments recorded
  // The code the next new token type receives (foundation/codes.h).
  std::optional<std::string> codeaaa;
  bool notoken = false;  // the segment store is built without its token store
  // The run's parameter LongueurEnCar while the text is read: 1 makes the
  // running positions of the segments count characters, anything else (and
  // none, as before the parameters are loaded) word-token occurrences.
  std::optional<std::int32_t> longueurencar;

  // Segmentation parameters of the text being read (the entries separepara,
  // listeseparateurs, listeabreviations, listeespacements,
  // listeseparateursnum, always set or removed together).
  std::optional<ParamSegmentation> paramsegmentation;

  std::optional<listechaine> listetagcleindex2;  // index-key attributes
  std::optional<std::string> formatfile;        // input format of the document
  std::optional<std::string> codage;            // encoding of the input files

  // XML reading parameters.
  std::optional<std::pair<listechaine, listechaine>> balisesintegration;  // names, closing names
  std::optional<std::pair<std::string, std::string>> balises;             // name, closing name
  std::optional<std::pair<std::string, std::string>> balisetok;
  std::optional<std::string> attributid;
  bool segmentationinterne = false;
  bool recordxml = false;
  std::uint32_t conteneursouverts = 0;  // container elements open around the reader

  // What the tag readers collect for the segment and token being read.
  std::optional<std::string> idseg, idtok;
  std::optional<std::string> base, ctag, msd, nodeid, orth;
  std::optional<Token> attrval;
  std::optional<std::string> text;  // text collected since the last tag
  std::optional<listetoken> listetok;
  std::optional<listechaine> listefeature;
  std::optional<listedepend> listedep;
  // The constituent nodes open around the current point of a parsed
  // sentence, innermost last: each its number and the features met in it.
  std::vector<std::pair<std::string, listechaine>> pilenoeuds;
  std::optional<std::string> deprel;
  std::optional<listechaine> listedepid;

  std::optional<std::string> lang;  // side of a translation unit being read

  std::optional<listechaine> listeeltpreal, listebalisepreal;
  bool marquepreal = false;  // pending for the next recorded segment

  // Counters of the document being read.
  std::optional<std::uint32_t> nbocc;  // word-token occurrences; number of generated token ids
  std::optional<std::uint32_t> nbcar;  // characters recorded
  std::optional<std::uint32_t> nbtok;  // token types created
  std::optional<std::uint32_t> nbs;    // number of generated segment ids

  // The two sides of a bitext being read.
  std::optional<std::uint32_t> nbocc1, nbocc2;
  std::optional<std::string> l1, l2;
  std::optional<std::pair<listechaine, listechaine>> xtargets;

  bool plusieursfichiers = false;  // the text has two or more input files
  std::optional<std::string> name;  // short name of the input file being read
  std::optional<std::string> fichier;  // its path, as given, for the log
  // One of its ids could not stand for one segment (logged): the file is
  // refused.
  bool idrefuse = false;
  std::optional<std::string> lu;    // read so far by the delimiter reader

  // Alignment file being imported.
  std::optional<std::string> typeal;
  bool erreurposition = false;
  std::uint32_t idsinconnus = 0;  // ids of the file found in neither text
  std::optional<std::uint32_t> pos1, pos2;
  std::optional<std::pair<std::string, std::string>> docsourcecible;

  // HTML reader.
  std::optional<std::uint32_t> numbalise;
  // (number text, markup), oldest first; a deque, as the segmenter takes
  // them from the front and a page without boundary tags holds thousands.
  std::deque<std::pair<std::string, std::string>> baliseinterne;
  std::optional<std::string> balisesext;
  std::optional<listetoken> pilebalisesouvertes;
  std::optional<std::string> concattext;
  bool notext = false;
  store::Index* indexpardefaut = nullptr;   // tag-class index (nullptr: absent)
  store::Index* treedbstructure = nullptr;  // index of the structure store

  // Token types recorded so far (written to the token store by the recorders).
  std::shared_ptr<TypesEnCours> typesencours;
};

// Empties every entry (before the second text of a run).
void reinitialiser(EtatEntree& etat);

// Queries: the entry's value; nothing when the entry is empty.
[[nodiscard]] std::optional<std::uint32_t> nbocc(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> nbcar(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> nbs(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> nbocc1(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> nbocc2(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> pos1(const EtatEntree& e);
[[nodiscard]] std::optional<std::uint32_t> pos2(const EtatEntree& e);
[[nodiscard]] std::optional<store::Index*> treedbstructure(const EtatEntree& e);  // nothing when absent
// The file name; nothing when absent or empty.
[[nodiscard]] std::optional<std::string> name(const EtatEntree& e);
// Source and target document names.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> docsourcecible(const EtatEntree& e);
// Whether the entry holds exactly this value.
[[nodiscard]] bool l1(const EtatEntree& e, std::string_view langue);
[[nodiscard]] bool l2(const EtatEntree& e, std::string_view langue);
[[nodiscard]] bool typeal(const EtatEntree& e, std::string_view type);
[[nodiscard]] bool indexpardefaut(const EtatEntree& e, const store::Index* index);
[[nodiscard]] bool plusieursfichiers(const EtatEntree& e);
[[nodiscard]] bool erreurposition(const EtatEntree& e);
[[nodiscard]] bool notext(const EtatEntree& e);

// Counter steps; false (and no change) when the counter is empty.
[[nodiscard]] bool incnbseg(EtatEntree& e);  // the number of the next segment
[[nodiscard]] bool incnbs(EtatEntree& e);
[[nodiscard]] bool incnbtok(EtatEntree& e);
[[nodiscard]] bool incnbocc(EtatEntree& e);
[[nodiscard]] bool incnbcar(EtatEntree& e, std::uint32_t k);

// Take-or-empty: the value, which is removed; "" when there is none.
std::string retracttext(EtatEntree& e);
std::string retractbase(EtatEntree& e);
std::string retractctag(EtatEntree& e);
std::string retractnodeid(EtatEntree& e);

// Ids of a segment and of a token. attr is the id attribute read from the
// input ("" when it gives none). Neither advances a counter: the caller
// advances nbs or nbocc first. A generated id needs its counter.
[[nodiscard]] std::string calcidseg(const EtatEntree& e, std::string_view attr);
[[nodiscard]] std::string calcidtok(const EtatEntree& e, std::string_view attr);

}  // namespace brivel
