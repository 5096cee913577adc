#pragma once

// The transfuge stages of the anchor extraction: collecting the forms found
// in both texts, pairing their occurrences into candidates, filtering the
// candidates and numbering the blocks between anchors. The extraction driver
// (prealigneAncrages) sequences these; each works on the anchor store open as
// `dbancrage` (handle `treeal1`) and on the module state.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/parametres.h"
#include "document/texte.h"
#include "foundation/cellal.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

struct EtatAncrage;

// Whether the operations below are built. Until they are, the extraction
// skips its four stages (saying so in the log) and keeps the initial anchors
// only.
[[nodiscard]] bool transfugesDisponibles();

// Collects the transfuges of the classes the stage flags open into the
// transfuge store and pairs in order those of equal counts; adds to
// nbtransfuge1/nbtransfuge2.
[[nodiscard]] bool relevertransfuges(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                     EtatAncrage& etat);
// Block pairing of every recorded transfuge into candidates.
[[nodiscard]] bool confronter(EtatFondation& g, const Textes& textes, EtatAncrage& etat);
// Removes every extracted candidate, keeping the initial anchors.
[[nodiscard]] bool deleteprealign(EtatFondation& g, EtatAncrage& etat);
// Filters the candidates (those found fewer than minCount times dropped, the
// initial anchors exempt); gives the number of anchors kept.
[[nodiscard]] std::optional<std::uint32_t> filtreprealign(EtatFondation& g, const Textes& textes,
                                                          const ParametresAlignement& p, EtatAncrage& etat,
                                                          std::uint8_t minCount);
// Builds / empties the block conversion index ("bloc", "index3", "index4").
[[nodiscard]] bool creerindexconv(EtatFondation& g, const Textes& textes, EtatAncrage& etat);
[[nodiscard]] bool deleteindexconv(EtatFondation& g, EtatAncrage& etat);

// The stage operations as the extraction driver calls them: the ones above on
// the given texts and parameters by default (etapesTransfuges), or others for
// a test of the stage sequence.
// With `disponibles` false the four stages are passed over.
struct EtapesTransfuges {
  using Operation = std::function<bool(EtatFondation&, EtatAncrage&)>;
  bool disponibles = false;
  Operation relevertransfuges;
  Operation confronter;
  Operation deleteprealign;
  Operation creerindexconv;
  Operation deleteindexconv;
  std::function<std::optional<std::uint32_t>(EtatFondation&, EtatAncrage&, std::uint8_t)> filtreprealign;
};
EtapesTransfuges etapesTransfuges(const Textes& textes, const ParametresAlignement& p);

// --- Transfuge classes --------------------------------------------------------------

inline constexpr std::string_view kClasseMixte = "mixte";          // holds a digit
inline constexpr std::string_view kClasseNomPropre = "nompropre";  // capitalised word
inline constexpr std::string_view kClasseTransfuge = "transfuge";  // any other word
// The context of a form that does not open its sentence.
inline constexpr std::string_view kPasDebutDePhrase = "pasdebutdephrase";

// Whether the text holds a decimal digit.
[[nodiscard]] bool contientChiffre(std::string_view texte);
// Whether the form begins with a capital letter: its first character, decoded,
// is an upper-case letter of the Latin, Greek, Cyrillic or Armenian scripts
// (so "Été" and "Ελλάδα" do, "été", "à" and "ελλάδα" do not).
[[nodiscard]] bool commenceParMajuscule(std::string_view forme);
// The class of a form of text 1 in the current stage (flags integrenombre,
// integremaj, integretransfuge): "mixte" when it holds a digit, else nothing
// for a word of the stop list (compared in full), else "nompropre" for a
// capitalised word of more than one character not opening its sentence, else
// "transfuge" for any form but "," "." ";". Nothing when the stage admits none.
[[nodiscard]] std::optional<std::string_view> transfuge(EtatFondation& g, const EtatAncrage& etat,
                                                        std::string_view forme, std::string_view contexte);

// --- Transfuge store "_Transfuge.dat" ---------------------------------------------------

// One recording of a transfuge: the occurrence lists of its text-1 and text-2
// types (segment numbers, highest first), its class, and the status of its
// last pairing: "nb" (none), "ok", or "diag" (an in-order pair off the band).
struct celltransfuge {
  std::vector<std::uint32_t> occ1;
  std::vector<std::uint32_t> occ2;
  std::string classe;
  std::string statut;
  friend bool operator==(const celltransfuge&, const celltransfuge&) = default;
};
BRIVEL_RECORD(celltransfuge, "trans", occ1, occ2, classe, statut)

inline constexpr std::string_view kStatutNb = "nb";
inline constexpr std::string_view kStatutDiag = "diag";

// Records one text-1 type (form, occurrence list, count) as a transfuge when
// text 2 has it (through the anchor lexicon first, when open, then as the same
// form of an admitted class), adds to nbtransfuge1/2, and pairs the
// occurrences in order when both counts are equal. Fails only when an anchor
// update fails.
class PremieresEntrees;
[[nodiscard]] bool selecttransfuges(EtatFondation& g, const Textes& textes, const ParametresAlignement& p,
                                    EtatAncrage& etat, std::string_view forme, const std::vector<std::uint32_t>& occ1,
                                    std::uint32_t nb1, PremieresEntrees* premieres = nullptr);
// "ok" when every in-order pair lies in the band of the whole bitext
// (`debut`, `fin`), "diag" at the first that does not; nothing when the
// lengths differ.
[[nodiscard]] std::optional<std::string_view> coincide(const ParametresAlignement& p, const EtatAncrage& etat,
                                                       const std::vector<std::uint32_t>& l1,
                                                       const std::vector<std::uint32_t>& l2);

// The block pairing of two occurrence lists whose block numbers (never
// increasing along a list) are b1 and b2 (nothing: a segment without a
// block): the occurrences of every block holding as many in both lists,
// paired in order, the groups found later first. Empty when no block is
// balanced.
struct PairesBlocs {
  std::vector<std::uint32_t> f1, f2;
};
PairesBlocs coincide2(const std::vector<std::uint32_t>& l1, const std::vector<std::optional<std::uint32_t>>& b1,
                      const std::vector<std::uint32_t>& l2, const std::vector<std::optional<std::uint32_t>>& b2);
// The same into out, whose lists keep their room from one call to the next
// (the block pairing pairs every transfuge at every pass).
void coincide2(const std::vector<std::uint32_t>& l1, const std::vector<std::optional<std::uint32_t>>& b1,
               const std::vector<std::uint32_t>& l2, const std::vector<std::optional<std::uint32_t>>& b2,
               PairesBlocs& out);
// The block of a segment in the block conversion index (`treeconv1` for text
// 1, `treeconv2` for text 2); nothing when the segment has no key.
[[nodiscard]] std::optional<std::uint32_t> convert(EtatFondation& g, store::Index& index, std::uint32_t segment);

// --- Anchor candidate updates ---------------------------------------------------------------

// Progress lines of the extraction: to the log file only, never echoed on
// the screen, and not flushed by themselves (the next writeLog line flushes
// them). A pass writes one for every pair it counts, hundreds of thousands
// of them: they are put together here and reach the log's writer in lots,
// looked up by name once. Whoever writes to the log by another way while
// lines wait calls `vider` first, so that the lines keep their order; the
// last lines go at `vider` or with the object.
class JournalFichier {
 public:
  JournalFichier() = default;
  JournalFichier(const JournalFichier&) = delete;
  JournalFichier& operator=(const JournalFichier&) = delete;
  ~JournalFichier();

  void ligne(EtatFondation& g, std::string_view ligne);
  // Writes the lines waiting.
  void vider();

 private:
  static constexpr std::size_t kLot = std::size_t{1} << 16;
  platform::TextWriter* w_ = nullptr;
  std::string attente_;  // lines ended by '\n', which the writer ends as the log does
};

// The entry of "index1" that a search by a text-1 segment's key finds (the
// first under that key), by segment number, read once for a series of
// anchor updates that nothing else interleaves with changes of the index or
// of its records: the pairings propose hundreds of thousands of pairs, most
// of them again and again, each of which would otherwise cost a key search,
// a record decoded and a record written. The records are decoded when first
// asked for and kept here as the updates change them; `enregistrer` writes
// the changed ones back, and must come before anything else reads them.
class PremieresEntrees {
 public:
  PremieresEntrees(store::Store& s, store::Index& al1);
  PremieresEntrees(const PremieresEntrees&) = delete;
  PremieresEntrees& operator=(const PremieresEntrees&) = delete;

  // The pair (i, j) proposed again, counted on segment i's record as
  // majprealign counts it (with its log line). Nothing when i has no entry;
  // else whether the record changed.
  [[nodiscard]] std::optional<bool> proposer(EtatFondation& g, std::uint32_t i, std::uint32_t j);
  // The entry just made for a key that had none: a candidate (i, j) of
  // count 1 whose links are `bidon`.
  void ajouter(std::uint32_t i, store::Ref r, store::Ref bidon, std::uint32_t j);
  // Writes back the records changed since the last call, and the log lines
  // of the updates.
  void enregistrer();
  // The anchor store the entries were read from, and the log of the updates.
  [[nodiscard]] store::Store& magasin() const { return s_; }
  [[nodiscard]] JournalFichier& journal() { return journal_; }
  // Room for the record of a new candidate, kept from one to the next.
  [[nodiscard]] cellal& nouveau() { return nouveau_; }

 private:
  // A record as the updates see it. A candidate of one text-2 segment and
  // status "ok", the shape of nearly every record here, is held in the
  // entry itself, al(num, prev, next, [i, compte], [j], "ok"); a record of
  // any other shape (a protected anchor, a conflict) whole in autres_.
  struct Entree {
    store::Ref ref;
    store::Ref prev, next;
    std::uint32_t num = 0;
    std::uint32_t i = 0, compte = 0, j = 0;
    std::uint32_t autre = 0;  // place in autres_ plus one; 0: held here
    bool lue = false;
    bool changee = false;
  };
  [[nodiscard]] Entree& nouvelle(std::uint32_t i, store::Ref r);
  void lire(Entree& e);
  void changer(std::uint32_t place);

  store::Store& s_;
  // The entries in the order they were made; by segment number, the place of
  // each in that list plus one (0: no entry). A table of whole entries by
  // segment would be as long as the text and remade at every pass, most of it
  // for segments that no pair names.
  std::vector<Entree> entrees_;
  std::vector<std::uint32_t> places_;
  std::vector<cellal> autres_;
  std::vector<std::uint32_t> changees_;  // places in entrees_
  cellal ecrit_;                         // the record being written back
  cellal nouveau_;
  JournalFichier journal_;
};

// Records the pairs (l1[k], l2[k]) in the anchor store: a new pair becomes a
// candidate of count 1, a repeated pair gains a count, another text-2 segment
// for the same text-1 segment makes a conflict, protected anchors never
// change. False when the lengths differ (after the common part) or a
// segment has no position. With `premieres` (read from etat.treeal1 and
// kept by the updates), the pairs are found and changed in it, and reach
// the anchor store at its next `enregistrer`.
[[nodiscard]] bool majprealign(EtatFondation& g, const Textes& textes, const EtatAncrage& etat,
                               const std::vector<std::uint32_t>& l1, const std::vector<std::uint32_t>& l2,
                               PremieresEntrees* premieres = nullptr);
// Removes the candidate ref of text-1 segment i (key and record); nothing
// for a protected anchor (count 0).
void deleteancrage(EtatFondation& g, std::uint32_t i, store::Index& index, store::Ref ref, std::uint32_t count);

// --- Filtering -------------------------------------------------------------------------------

// Cumulative position (length up to and including it) of segment i of text 1
// or text 2; nothing when the segment is absent.
[[nodiscard]] std::optional<std::uint32_t> convertsegform1(EtatFondation& g, const Textes& textes, std::uint32_t i);
[[nodiscard]] std::optional<std::uint32_t> convertsegform2(EtatFondation& g, const Textes& textes, std::uint32_t j);
// The tables of positions of both texts (EtatAncrage::positions1/2), read
// from their number indexes.
void lirePositions(EtatFondation& g, const Textes& textes, EtatAncrage& etat);
// The same as convertsegform1 (texte 0) or convertsegform2 (texte 1), from
// the table of positions when it is read.
[[nodiscard]] std::optional<std::uint32_t> positionSegment(EtatFondation& g, const Textes& textes,
                                                           const EtatAncrage& etat, int texte, std::uint32_t seg);
// Whether a count passes the minimum (0, a protected anchor, always does).
[[nodiscard]] constexpr bool nok(std::uint8_t minCount, std::uint32_t count) {
  return count == 0 || count >= minCount;
}
// Whether the spacing ratio Dmax / Dmin of two consecutive pairs is
// acceptable for Dmin under the five Deviation thresholds.
[[nodiscard]] bool select(const ParametresAlignement& p, double ratio, double dmin);

}  // namespace brivel
