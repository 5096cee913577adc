// The statistics of the alignment store and the report in "results.log".

#include <cmath>
#include <cstdlib>
#include <string>

#include "align/alignement.h"
#include "config/stats.h"
#include "document/stores.h"
#include "foundation/cellal.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

constexpr std::string_view kSymboleResultats = "resultats";

void publierResultats(EtatFondation& g) {
  try {
    g.io.publish(kSymboleResultats);
  } catch (const platform::PlatformError& e) {
    writeLog(g, "Impossible d'ecrire dans " + std::string(nomResultats) + " : " + e.what());
  }
}

using Compte = ComptesSegments::Compte;

// The fifth and seventh fields of a segment record, read without building
// its tokens.
Compte compteSegment(const store::Store& s, store::Ref ref) {
  store::TermReader r(s.encoded(ref));
  r.beginCompound(store::RecordCodec<cellsegment>::name, 8);
  (void)r.strView();
  (void)r.u32();
  (void)r.u32();
  r.skip();  // the tokens
  Compte c;
  c.car = r.u32();
  (void)r.u32();
  c.tok = r.beginList();
  return c;
}

// What one side reads of its text: its segment store and number index,
// looked up once for every link; no store when the text is not open.
struct Cote {
  const store::Store* s = nullptr;
  store::Index* index = nullptr;
  const std::vector<Compte>* table = nullptr;
};
Cote coteDe(EtatFondation& g, const Texte& t, const std::vector<Compte>* table) {
  if (t.treesegnum == nullptr || !g.stores.isOpen(t.dbsegment)) return {};
  return {&g.stores.get(t.dbsegment), t.treesegnum, table};
}

// The sum over the segments of one side of a link; 0 and 0 for a side
// without segments, or whose segments the store does not hold. From the
// counts read before when given (`table`), else from the store.
Compte compteCote(const Cote& cote, const std::vector<std::uint32_t>& segs) {
  Compte total;
  if (cote.s == nullptr) return total;
  for (std::uint32_t n : segs) {
    Compte c;
    if (cote.table) {
      if (n >= cote.table->size() || !(*cote.table)[n].lu) continue;
      c = (*cote.table)[n];
    } else {
      const auto ref = cote.index->search(num_key(n, 8));
      if (!ref) continue;
      c = compteSegment(*cote.s, *ref);
    }
    total.car += c.car;
    total.tok += c.tok;
  }
  return total;
}

// The two sides of a link record, read into lists that keep their room from
// one link to the next; a record of another shape throws as reading it whole
// would.
void lireCotes(const store::Store& s, store::Ref ref, std::vector<std::uint32_t>& segs1,
               std::vector<std::uint32_t>& segs2) {
  using Codec = store::RecordCodec<cellal>;
  store::TermReader r(s.encoded(ref));
  r.beginCompound(Codec::name, Codec::arity);
  (void)r.u32();  // num
  (void)r.ref();  // prev
  (void)r.ref();  // next
  r.array(segs1);
  r.array(segs2);
  (void)r.strView();  // status
  if (!r.atEnd()) throw store::StoreError("record read as another type");
}

// A statistic's text read back as a real; nullopt for the empty text of a
// missing statistic.
std::optional<double> reel(const std::string& texte) {
  if (texte.empty()) return std::nullopt;
  char* fin = nullptr;
  const double v = std::strtod(texte.c_str(), &fin);
  if (fin != texte.c_str() + texte.size()) return std::nullopt;
  return v;
}

}  // namespace

namespace {

// `enMemoire`: the alignment store is the memory store the backtrace left
// open, written to its file here; otherwise it is read from its file.
bool statistiques(EtatFondation& g, const Textes& textes, const ComptesSegments* lus, bool enMemoire) {
  if (!enMemoire) {
    db_ferme(g, selAlignement);
    if (!ouvreInFile(g, nomAlignement, selAlignement)) return false;
  }
  // The export reads the links next: what the store holds is kept for it.
  auto fermer = [&] {
    g.stores.keepForReading(selAlignement);
    if (enMemoire) return saveFromEMS(g, nomAlignement, selAlignement);
    db_ferme(g, selAlignement);
    return true;
  };
  store::Store& s = g.stores.get(selAlignement);
  std::uint32_t liens = 0, comptes = 0;
  double sommeCar = 0.0, sommeCar2 = 0.0, sommeTok = 0.0, sommeTok2 = 0.0;
  const Cote cote1 = coteDe(g, textes[0], lus ? &lus->texte[0] : nullptr);
  const Cote cote2 = coteDe(g, textes[1], lus ? &lus->texte[1] : nullptr);
  std::vector<std::uint32_t> segs1, segs2;
  for (auto r = s.first(""); r; r = s.next(*r)) {
    ++liens;
    lireCotes(s, *r, segs1, segs2);
    const Compte c1 = compteCote(cote1, segs1);
    const Compte c2 = compteCote(cote2, segs2);
    // Only a link whose text-1 side has words gives ratios.
    if (c1.tok == 0 || c1.car == 0) continue;
    ++comptes;
    const double rc = static_cast<double>(c2.car) / static_cast<double>(c1.car);
    const double rt = static_cast<double>(c2.tok) / static_cast<double>(c1.tok);
    sommeCar += rc;
    sommeCar2 += rc * rc;
    sommeTok += rt;
    sommeTok2 += rt * rt;
  }
  if (liens == 0) {
    writeLog(g, std::string(nomAlignement) + " ne contient aucun lien.");
    (void)fermer();
    return false;
  }
  if (comptes > 0) {
    majStatsInt(g, "NbAl", liens);
    s.insertEnd(kChaineNbbin, liens);
    const double n = comptes;
    majStatsReal(g, "MoyRappLongMots", sommeTok / n);
    majStatsReal(g, "VarRappLongMots", sommeTok2 / n - (sommeTok / n) * (sommeTok / n));
    majStatsReal(g, "MoyRappLongCar", sommeCar / n);
    majStatsReal(g, "VarRappLongCar", sommeCar2 / n - (sommeCar / n) * (sommeCar / n));
  } else {
    majStatsInt(g, "NbSegAl", liens);
  }
  return fermer();
}

}  // namespace

bool calcstatsaligne(EtatFondation& g, const Textes& textes) { return statistiques(g, textes, nullptr, false); }

bool calcstatsaligne(EtatFondation& g, const Textes& textes, const ComptesSegments& comptes) {
  return statistiques(g, textes, &comptes, false);
}

bool statistiquesDesLiens(EtatFondation& g, const Textes& textes, const ComptesSegments& comptes) {
  if (!g.stores.isOpen(selAlignement)) return calcstatsaligne(g, textes, comptes);
  return statistiques(g, textes, &comptes, true);
}

void majresultatslog(EtatFondation& g) {
  try {
    // The report is added to a copy of the file, which takes its place only
    // once whole: a run that ends half-way leaves the earlier reports intact.
    g.io.open(kSymboleResultats, nomResultats, platform::FileMode::replaceAppend, platform::LineEnd::crlf);
  } catch (const platform::PlatformError&) {
    writeLog(g, "Impossible d'ecrire dans resultat.log");
    g.io.screen().newline();
    g.io.screen().newline();
    return;
  }
  platform::TextWriter& f = g.io.writer(kSymboleResultats);
  platform::TextWriter& ecran = g.io.screen();
  const platform::LocalTime t = g.io.now();
  f.line("************************************************* " + std::to_string(t.day) + "/" +
         std::to_string(t.month) + "/" + std::to_string(t.year) + "  -  " + std::to_string(t.hour) + ":" +
         std::to_string(t.minute));
  f.line("Resultats de l'alignement de :");
  f.line(g.session.value("File1"));
  f.line(g.session.value("File2"));

  // The proportions of 1-1, 1-0 and 0-1 steps, under their own labels.
  const std::string pt11 = chercheStatsReal(g, "PT1");
  const std::string pt10 = chercheStatsReal(g, "PT5");
  const std::string pt01 = chercheStatsReal(g, "PT4");
  const std::string bloc[3] = {"Transitions 1-1\t" + pt11, "Transitions 1-0\t" + pt10, "Transitions 0-1\t" + pt01};
  f.line("Resultats :" + bloc[0]);
  f.line(bloc[1]);
  f.line(bloc[2]);
  f.line("Distance moyenne des chemins\t" + chercheStatsReal(g, "MoyDistNonAl"));
  f.line("");
  f.line("Distance du meilleur chemin\t" + chercheStatsReal(g, "MoyDistAl"));

  const auto p1 = reel(pt11), p2 = reel(pt10), p3 = reel(pt01);
  if (!p1 || !p2 || !p3) {
    f.newline();
    f.newline();
    publierResultats(g);
    return;
  }
  const long e = std::lround(*p1 + std::fabs(*p2 - *p3));
  const std::string estimation = "Estimation de l'alignement \t" + std::to_string(e);
  f.line(estimation);
  ecran.line("RESULTATS :" + bloc[0]);
  ecran.line(bloc[1]);
  ecran.line(bloc[2]);
  ecran.line(estimation);
  ecran.newline();
  publierResultats(g);
}

}  // namespace brivel
