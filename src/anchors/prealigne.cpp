// The anchor extraction driver: the initial anchors, then four stages that
// admit ever wider classes of transfuges (numbers, capitalised words, any
// word), each repeated until the anchor count stops growing or passes the
// ceiling of the parameters; then the chaining, the statistics and the saving
// of the anchor store.
//
// The steps come in groups: a failing step ends its group and the next group
// runs; only the final group decides whether the extraction succeeds.

#include <algorithm>
#include <cstdio>
#include <string>

#include "anchors/ancrages.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

void conserverAnciensPoints(EtatAncrage& etat) { etat.conservation = true; }

namespace {

std::string texteReel(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// n / s as the statistics give it; an empty text 1 gives 0.
double proportion(std::uint64_t n, std::uint64_t s) {
  return s == 0 ? 0.0 : static_cast<double>(n) / static_cast<double>(s);
}

struct Etape {
  int numero;
  const char* libelle;     // for the line of a stage that is passed over
  std::uint8_t minCount;   // smallest count of a candidate in every pass
};
constexpr Etape kEtapes[4] = {
    {1, "transfuges numeriques", 2},
    {2, "transfuges avec majuscule", 2},
    {3, "transfuges quelconques redondants", 2},
    {4, "transfuges quelconques", 1},
};

// --- Group 1: the anchor lexicon -----------------------------------------------------

void ouvrirLexique(EtatFondation& g, const ParametresAlignement& p, EtatAncrage& etat) {
  if (p.lexiqueancrage.value_or(0) != 1) return;
  const auto nom = nomComplet(g, kFichierLexiqueAncrage);
  if (!nom || !existfileSafe(*nom)) return;
  if (!ouvreInFile(g, kFichierLexiqueAncrage, kDbLexique)) return;
  store::Store& s = g.stores.get(kDbLexique);
  if (!s.hasIndex("index")) return;
  etat.treelexiqueancrage = &s.openIndex("index");
}

void fermerLexique(EtatFondation& g, EtatAncrage& etat) {
  if (etat.treelexiqueancrage) etat.treelexiqueancrage = nullptr;
  db_ferme(g, kDbLexique);
}

// --- Group 2: the stop lists -----------------------------------------------------------

// The stop list of text N (1 or 2): the list shipped for the language of its
// suffix (".en" reads param/stoplist.en.txt under the program folder) when
// there is one, else the file the session value StoplistN names. A text of
// French and one of English so each keep their own list in either order.
std::string stoplistDuTexte(EtatFondation& g, int n) {
  const std::string numero = std::to_string(n);
  const std::string suffixe = g.session.value("Suffixe" + numero);
  std::string fichier;
  if (suffixe.size() > 1 && suffixe.front() == '.') {
    const std::string langue = fichierStoplist(g, "./param/stoplist" + suffixe + ".txt");
    if (existfileSafe(langue)) fichier = langue;
  }
  if (fichier.empty()) fichier = fichierStoplist(g, g.session.value("Stoplist" + numero));
  writeLog(g, "Mots vides du texte " + numero + " : " + (fichier.empty() ? std::string("aucun") : fichier));
  return fichier;
}

void ouvrirStoplist(EtatFondation& g, EtatAncrage& etat) {
  const std::string liste1 = stoplistDuTexte(g, 1);
  const std::string liste2 = stoplistDuTexte(g, 2);
  if (!cree(g, kNomStoplist, kDbStoplist, Place::in_ems)) return;
  g.stores.get(kDbStoplist).insertEnd("", std::string("stopword"));
  store::Index& idx = ouvreOuCreeBt(g, kDbStoplist, "index", kLongueurCleStoplist, kNoeudStoplist);
  adddbstoplist(g, liste1, idx);
  adddbstoplist(g, liste2, idx);
  etat.treedbstoplist = &idx;
}

// --- Group 3: set-up ------------------------------------------------------------------

// The cumulative position of a text's end sentinel.
std::optional<std::uint32_t> positionFin(EtatFondation& g, std::string_view db, store::Index* treesegnum,
                                         std::optional<std::uint32_t> nbseg) {
  if (!treesegnum || !nbseg || !g.stores.isOpen(db)) return std::nullopt;
  auto r = treesegnum->search(num_key(std::uint64_t{*nbseg} + 1, kLongueurCleAncrage));
  if (!r) return std::nullopt;
  return g.stores.get(db).read<cellsegment>(*r).cumulPos;
}

[[nodiscard]] bool miseEnPlace(EtatFondation& g, const Textes& textes, EtatAncrage& etat) {
  etat.maxcoord1 = positionFin(g, textes[0].dbsegment, textes[0].treesegnum, textes[0].nbseg);
  if (!etat.maxcoord1) return false;
  etat.maxcoord2 = positionFin(g, textes[1].dbsegment, textes[1].treesegnum, textes[1].nbseg);
  if (!etat.maxcoord2) return false;
  lirePositions(g, textes, etat);

  auto premier = g.stores.get(textes[0].dbsegment).first("");
  if (!premier) return false;
  etat.refbidon = *premier;

  if (!cree(g, kFichierTransfuge, kDbTransfuge, Place::in_ems)) return false;
  store::Index& transfuge = ouvreOuCreeBt(g, kDbTransfuge, "index1", kLongueurCleAncrage, kNoeudAncrage);
  if (!cree(g, kFichierAncrage, kDbAncrage, Place::in_ems)) return false;
  store::Index& i1 = ouvreOuCreeBt(g, kDbAncrage, "index1", kLongueurCleAncrage, kNoeudAncrage);
  store::Index& i2 = ouvreOuCreeBt(g, kDbAncrage, "index2", kLongueurCleAncrage, kNoeudAncrage);
  store::Index& i3 = ouvreOuCreeBt(g, kDbAncrage, "index3", kLongueurCleAncrage, kNoeudAncrage);
  store::Index& i4 = ouvreOuCreeBt(g, kDbAncrage, "index4", kLongueurCleAncrage, kNoeudAncrage);
  etat.treetransfuge = &transfuge;
  etat.transfugeslus = {};
  etat.treeal1 = &i1;
  etat.treeal2 = &i2;
  etat.treeconv1 = &i3;
  etat.treeconv2 = &i4;

  insererancragesinitiaux(g, textes, etat);

  etat.debut = Debut{0, 0, "null"};
  etat.fin = Fin{*textes[0].nbseg + 1, *textes[1].nbseg + 1};
  etat.nbtransfuge1.reset();
  etat.nbtransfuge2.reset();
  etat.integrenombre = false;
  return true;
}

// --- The stages -------------------------------------------------------------------------

// The repeat passes of a stage: at least one, then as long as the count grows
// and stays within the ceiling R.
void passesRepetees(EtatFondation& g, const Textes& textes, EtatAncrage& etat, const EtapesTransfuges& op,
                    std::uint8_t minCount, double r) {
  etat.numrepeat2 = 2;
  for (;;) {
    if (!op.deleteindexconv(g, etat) || !op.creerindexconv(g, etat) || !op.deleteprealign(g, etat) ||
        !op.confronter(g, etat))
      break;
    const auto n2 = op.filtreprealign(g, etat, minCount);
    if (!n2) break;
    const std::uint32_t n = etat.nbanc.value_or(0);
    etat.nbanc = *n2;
    if (*n2 <= n) break;
    if (!textes[0].nbseg || *textes[0].nbseg == 0 ||
        static_cast<double>(*n2) / static_cast<double>(*textes[0].nbseg) > r)
      break;
    ++*etat.numrepeat2;
  }
  etat.numrepeat2.reset();
}

// A stage whose operations are not built: said in the log, and nothing of it
// is reported as done. The anchor count stays that of the initial anchors.
void passerEtape(EtatFondation& g, EtatAncrage& etat, const Etape& e) {
  writeLog(g, "Etape " + std::to_string(e.numero) + " : Extraction des " + e.libelle +
                  " - passee (extraction des transfuges non disponible).");
  if (!etat.nbanc && etat.treeal1) etat.nbanc = static_cast<std::uint32_t>(etat.treeal1->size());
  if (!etat.nbtransfuge1) etat.nbtransfuge1 = 0;
  if (!etat.nbtransfuge2) etat.nbtransfuge2 = 0;
}

// One stage: its flag, its first pass, its repeat passes. Stage 1 builds the
// block index from a first filtering; the later ones rebuild it from the
// anchors of the stage before.
void lancerEtape(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
                 const EtapesTransfuges& op, const Etape& e) {
  if (!op.disponibles) {
    passerEtape(g, etat, e);
    return;
  }
  const double r = p.rappelmaximumancrages.value_or(0.0);
  switch (e.numero) {
    case 1:
      etat.integrenombre = true;
      break;
    case 2:
      etat.integremaj = true;
      break;
    case 3:
      etat.integretransfuge = true;
      break;
    default: break;
  }
  etat.nbtransfuge1 = 0;
  etat.nbtransfuge2 = 0;
  if (e.numero == 1) {
    if (!op.relevertransfuges(g, etat)) return;
    if (!op.filtreprealign(g, etat, e.minCount)) return;
    if (!op.creerindexconv(g, etat) || !op.deleteprealign(g, etat) || !op.confronter(g, etat)) return;
  } else {
    if (!op.deleteindexconv(g, etat) || !op.creerindexconv(g, etat) || !op.relevertransfuges(g, etat) ||
        !op.deleteprealign(g, etat) || !op.confronter(g, etat))
      return;
  }
  const auto n = op.filtreprealign(g, etat, e.minCount);
  if (!n) return;
  etat.nbanc = *n;
  passesRepetees(g, textes, etat, op, e.minCount, r);
}

// The statistics and log lines of a stage that ran. Fails without an anchor
// count (the set-up or the first pass of stage 1 failed).
[[nodiscard]] bool statsEtape(EtatFondation& g, const Textes& textes, EtatAncrage& etat, const EtapesTransfuges& op,
                              int numero) {
  if (!etat.nbanc || !textes[0].nbseg) return false;
  if (!op.disponibles) return true;
  const std::uint32_t n = *etat.nbanc;
  const double rappel = proportion(n, *textes[0].nbseg);
  const std::string t1 = std::to_string(etat.nbtransfuge1.value_or(0));
  const std::string t2 = std::to_string(etat.nbtransfuge2.value_or(0));
  const std::string nb = std::to_string(n);
  switch (numero) {
    case 1:
      majStatsReal(g, "RappelTransfugesNum", rappel);
      writeLog(g, "Transfuges numeriques : " + nb + " points d'ancrage.");
      writeLog(g, "NbTransfuge nombres\t" + t1 + "\t" + t2);
      break;
    case 2:
      writeLog(g, "Transfuges avec majuscule : " + nb + " points d'ancrage.");
      writeLog(g, "NbTransfuges maj\t" + t1 + "\t" + t2);
      majStatsReal(g, "RappelTransfugesMaj", rappel);
      break;
    case 3:
      majStatsReal(g, "RappelTransfuges", rappel);
      writeLog(g, "Transfuges quelconques redondants : " + nb + " points d'ancrage.");
      writeLog(g, "NbTransfuges\t" + t1 + "\t" + t2);
      break;
    default:
      writeLog(g, "Transfuges quelconques : " + nb + " points d'ancrage.");
      majStatsReal(g, "RappelTransfugesSimples", rappel);
      break;
  }
  return true;
}

// --- Group 9: the final steps ------------------------------------------------------------

std::optional<std::uint32_t> premierCompteStats(EtatFondation& g, const std::string& chaine) {
  if (!g.stores.isOpen(selStats)) return std::nullopt;
  store::Store& s = g.stores.get(selStats);
  auto r = s.first(chaine);
  if (!r) return std::nullopt;
  return s.read<std::uint32_t>(*r);
}

[[nodiscard]] bool etapesFinales(EtatFondation& g, const Textes& textes, EtatAncrage& etat,
                                 const EtapesTransfuges& op) {
  etat.integremaj = etat.integrenombre = etat.integretransfuge = false;
  if (!etat.nbanc) return false;
  const std::uint32_t n = *etat.nbanc;
  etat.nbanc.reset();

  if (!etat.treeal1 || !etat.treeal2 || !g.stores.isOpen(kDbAncrage)) return false;
  if (!chainerBinomes(g, kDbAncrage, *etat.treeal1, *etat.treeal2)) return false;
  etat.fin.reset();
  etat.debut.reset();
  writeLog(
      g, "Proportion de points d'ancrage extraits (rappel) : " + texteReel(proportion(n, textes[0].nbseg.value_or(0))));

  if (!etat.nbtransfuge1 || !etat.nbtransfuge2) return false;
  const std::uint32_t t1 = *etat.nbtransfuge1, t2 = *etat.nbtransfuge2;
  etat.nbtransfuge1.reset();
  etat.nbtransfuge2.reset();
  const std::string* x1 = g.session.find("Suffixe1");
  const std::string* x2 = g.session.find("Suffixe2");
  if (!x1 || !x2) return false;
  const auto o1 = premierCompteStats(g, "NbOcc" + *x1);
  const auto o2 = premierCompteStats(g, "NbOcc" + *x2);
  if (!o1 || !o2) return false;

  majStatsReal(g, "DensiteTransfuges", proportion(2 * std::uint64_t{std::min(t1, t2)}, std::uint64_t{*o1} + *o2));
  majStatsInt(g, "NbPreal", n);

  store::Store& ancrage = g.stores.get(kDbAncrage);
  ancrage.insertEnd(kChaineNbbin, n);

  if (op.disponibles && !op.deleteindexconv(g, etat)) return false;
  etat.treeconv1 = etat.treeconv2 = nullptr;
  etat.blocsconv1.clear();
  etat.blocsconv2.clear();
  etat.blocsSansIndex = false;
  if (ancrage.hasIndex("index3")) ancrage.deleteIndex("index3");
  if (ancrage.hasIndex("index4")) ancrage.deleteIndex("index4");

  etat.treedbstoplist = nullptr;
  closeInEMS(g, kNomStoplist, kDbStoplist);

  // The handles die with the memory stores.
  etat.treeal1 = etat.treeal2 = nullptr;
  etat.treetransfuge = nullptr;
  etat.transfugeslus = {};
  // The alignment reads the anchors next: what the store holds is kept for it.
  g.stores.keepForReading(kDbAncrage);
  if (!saveFromEMS(g, kFichierAncrage, kDbAncrage)) return false;
  if (!saveFromEMS(g, kFichierTransfuge, kDbTransfuge)) return false;

  if (g.stores.isOpen(selStats)) g.stores.flush(selStats);
  etat.maxcoord1.reset();
  etat.maxcoord2.reset();
  etat.positions1.clear();
  etat.positions2.clear();
  etat.conservation = false;
  etat.refbidon.reset();
  return true;
}

}  // namespace

EtapesTransfuges etapesTransfuges(const Textes& textes, const ParametresAlignement& p) {
  EtapesTransfuges op;
  op.disponibles = transfugesDisponibles();
  op.relevertransfuges = [&textes, &p](EtatFondation& g, EtatAncrage& etat) {
    return relevertransfuges(g, textes, p, etat);
  };
  op.confronter = [&textes](EtatFondation& g, EtatAncrage& etat) { return confronter(g, textes, etat); };
  op.deleteprealign = deleteprealign;
  op.creerindexconv = [&textes](EtatFondation& g, EtatAncrage& etat) { return creerindexconv(g, textes, etat); };
  op.deleteindexconv = deleteindexconv;
  op.filtreprealign = [&textes, &p](EtatFondation& g, EtatAncrage& etat, std::uint8_t minCount) {
    return filtreprealign(g, textes, p, etat, minCount);
  };
  return op;
}

bool prealigneAncrages(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat) {
  return prealigneAncrages(g, textes, p, etat, etapesTransfuges(textes, p));
}

bool prealigneAncrages(EtatFondation& g, const Textes& textes, const ParametresAlignement& p, EtatAncrage& etat,
                       const EtapesTransfuges& op) {
  const std::int32_t arret = p.etapearret.value_or(0);

  ouvrirLexique(g, p, etat);
  ouvrirStoplist(g, etat);

  if (miseEnPlace(g, textes, etat)) lancerEtape(g, textes, p, etat, op, kEtapes[0]);

  if (statsEtape(g, textes, etat, op, 1) && arret > 1) lancerEtape(g, textes, p, etat, op, kEtapes[1]);
  if (arret > 1 && statsEtape(g, textes, etat, op, 2) && arret > 2) lancerEtape(g, textes, p, etat, op, kEtapes[2]);
  if (arret > 2 && statsEtape(g, textes, etat, op, 3) && arret > 3) {
    lancerEtape(g, textes, p, etat, op, kEtapes[3]);
    (void)statsEtape(g, textes, etat, op, 4);
  }

  if (etat.treelexiqueancrage || g.stores.isOpen(kDbLexique)) fermerLexique(g, etat);

  return etapesFinales(g, textes, etat, op);
}

}  // namespace brivel
