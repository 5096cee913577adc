#pragma once

// The correspondence parameter store (occurrence counts and codes of token
// keys, the learnt counters) and its co-occurrence companion, worked as
// memory images between opening and closing; and the stop-list store that a
// corpus-wide extraction fills from the two stop-list files.
//
// Parameter store (selector `dbparamcorr`, file = the parameter ParamCorr):
//   main chain: cellocc occ(Count, Code[, Key]), one per token key and side;
//   indexes "index1"/"index2" (token key -> occ, 41 bytes; a store written
//   before keys were kept whole has 20) and
//   "indexcode1"/"indexcode2" (three-byte code -> the same occ);
//   one-record chains: the twelve counters "nbbin" ... "nbcomp", "calcp0",
//   "stoplist1", "stoplist2", "listefichiers", "cleindex", "codeaaa1",
//   "codeaaa2".
// Co-occurrence store (selector `dbparamcorrcooc`, file = the parameter file
// less its extension + ".cooc.dat"): cellcooc cooc(Count, MinusLogP0) records
// and the index "indexcooc" (the two codes joined, 6 bytes).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/parametres.h"
#include "corresp/etat_corresp.h"
#include "foundation/etat.h"
#include "foundation/listtypes.h"
#include "foundation/store.h"

namespace brivel {

struct cellocc {
  std::uint32_t count = 0;
  std::string code;  // three bytes, not UTF-8
  // The whole token key when the key index may have cut it (a key as long as
  // the index's key length or longer), so that keys sharing their first
  // bytes keep records of their own; empty for a shorter key. A record
  // written before keys were kept whole has none: it stands for every key
  // its index entry covers, as it always did.
  std::string cle;
  friend bool operator==(const cellocc&, const cellocc&) = default;
};

}  // namespace brivel

// occ(Count, Code), or occ(Count, Code, Key) for a key the index may cut.
template <>
struct brivel::store::RecordCodec<brivel::cellocc> {
  static constexpr std::string_view name = "occ";
  static void write(TermWriter& w, const cellocc& v) {
    w.beginCompound(name, v.cle.empty() ? 2 : 3);
    w.u32(v.count);
    w.str(v.code);
    if (!v.cle.empty()) w.str(v.cle);
  }
  static cellocc read(TermReader& r) {
    const std::uint32_t arity = r.beginCompound(name);
    if (arity != 2 && arity != 3) throw StoreError("record read as another type: occ/" + std::to_string(arity));
    cellocc v;
    v.count = r.u32();
    v.code = r.str();
    if (arity == 3) v.cle = r.str();
    return v;
  }
};

namespace brivel {

struct cellcooc {
  std::uint32_t count = 0;
  double moinslogp0 = -1.0;  // -1.0: not computed yet
  friend bool operator==(const cellcooc&, const cellcooc&) = default;
};
BRIVEL_RECORD(cellcooc, "cooc", count, moinslogp0)

inline constexpr std::string_view kDbParamCorr = "dbparamcorr";
inline constexpr std::string_view kDbParamCorrCooc = "dbparamcorrcooc";
inline constexpr std::string_view kDbStopList = "dbstoplist";
inline constexpr std::string_view kImageStopList = "stoplist";
inline constexpr std::string_view kIndexCle1 = "index1";
inline constexpr std::string_view kIndexCle2 = "index2";
inline constexpr std::string_view kIndexCode1 = "indexcode1";
inline constexpr std::string_view kIndexCode2 = "indexcode2";
inline constexpr std::string_view kIndexCooc = "indexcooc";
inline constexpr int kCleParamCorr = 41;
inline constexpr int kCodeParamCorr = 3;
inline constexpr int kCleCooc = 6;
inline constexpr int kNoeudParamCorr = 4;
inline constexpr int kCleStopList = 15;
inline constexpr int kNoeudStopList = 2;
inline constexpr std::string_view kParamCorrTimeStamp = "ParamCorrTimeStamp";

// The learnt counters, in the order of their chains.
inline constexpr std::array<std::string_view, 12> kCompteursParamCorr = {
    "nbbin", "nbcar1", "nbcar2", "nbtok1", "nbtok2", "nbpos1",
    "nbpos2", "nbtrans", "nbcog1", "nbcog2", "nbcog0", "nbcomp"};

// The state entry of a counter chain name (one of kCompteursParamCorr).
std::optional<std::uint32_t>& compteurParamCorr(EtatCorresp& etat, std::string_view chain);

// The co-occurrence file of a parameter file: the name less its extension,
// then ".cooc.dat" (pc.en.fr.dat gives pc.en.fr.cooc.dat). Only a dot of the
// file-name part starts an extension.
std::string nomFichierCooc(std::string_view paramFile);

// Creates both files (asking first when the parameter file exists). Sets no
// state entry.
[[nodiscard]] bool creerDbParamCorr(EtatFondation& g, std::string_view name, std::string_view stoplist1,
                                    std::string_view stoplist2, std::string_view cleIndex);

// Opens both stores into memory and sets the counters, code counters,
// `listetagcleindex`, `listenouveauxfichiers` and the five index handles.
// Failures are logged "Impossible d'ouvrir " + file.
[[nodiscard]] bool ouvrirDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name);

// Opens the stores of the parameter ParamCorr, or else of the program's
// param/ParamCorr<Suffixe1><Suffixe2>.dat, re-coding both texts when the file
// is not the one the session last stamped (ParamCorr then names that file).
// Fails without a file to open.
[[nodiscard]] bool ouvrirDbParamCorrSiExistence(EtatFondation& g, ParametresAlignement& p, EtatCorresp& etat);

// Removes the state entries; after a P0 pass (`modifdbparamcorr`) asks
// whether to save, and on "o" writes both files. Closes both stores.
[[nodiscard]] bool fermerDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name);
// Removes the state entries, writes the parameter file (not the
// co-occurrence file) without asking, closes both stores. Fails, leaving the
// stores open, when the state entries are not all there.
[[nodiscard]] bool fermerDbParamCorr2(EtatFondation& g, EtatCorresp& etat, std::string_view name);
// Removes the state entries, writes both files without asking (a run that
// learnt keeps what it learnt), closes both stores. Fails, leaving the
// stores open, when they or the state entries are not all there.
[[nodiscard]] bool enregistrerDbParamCorr(EtatFondation& g, EtatCorresp& etat, std::string_view name);

// Records the time stamp of the file in the session value
// "ParamCorrTimeStamp" and in the session store when it is open.
void majparamcorrtimestamp(EtatFondation& g, std::string_view name);

// Points a stop-list chain ("stoplist1" / "stoplist2") whose file is missing
// to an empty file of that name in the program's param/ folder.
void teststoplist(EtatFondation& g, std::string_view chain);

// The stop-list store of one extraction: the memory image "stoplist" with
// "index1"/"index2" (15 bytes) of the lower-cased lines of the two files
// named in the open parameter store; sets `treedbstoplist1`/`2`.
[[nodiscard]] bool creerStopList(EtatFondation& g, EtatCorresp& etat);
void fermerStopList(EtatFondation& g, EtatCorresp& etat);
// Fills the indexes from the files; logs "Attention les stoplists sont
// vides !" unless both get a word.
void creerDbStopList(EtatFondation& g, std::string_view file1, std::string_view file2, store::Index& index1,
                     store::Index& index2, store::Ref ref);
// A stop-list line as it is stored: A-Z lowered (other bytes kept).
std::string motStopList(std::string_view line);

// The first full name of files whose file-name part is name.
[[nodiscard]] std::optional<std::string> fullName(std::string_view name, const listechaine& files);

}  // namespace brivel
