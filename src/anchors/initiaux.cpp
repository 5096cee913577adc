// The protected anchors laid into a new anchor store before any transfuge is
// looked at: the one-to-one links of an imported anchor file, the
// pre-alignment marks of both texts paired in order, and the end sentinels.

#include <charconv>
#include <string>
#include <vector>

#include "anchors/ancrages.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/wrappers.h"

namespace brivel {

namespace {

// The segment number written in an index key; nothing for a key that is not
// all digits.
std::optional<std::uint32_t> numeroDeCle(std::string_view cle) {
  std::uint32_t n = 0;
  const char* fin = cle.data() + cle.size();
  auto [p, ec] = std::from_chars(cle.data(), fin, n);
  if (ec != std::errc() || p != fin || cle.empty()) return std::nullopt;
  return n;
}

std::string texteListe(const std::vector<std::uint32_t>& l) {
  std::string out = "[";
  for (std::size_t k = 0; k < l.size(); ++k) {
    if (k) out += ',';
    out += std::to_string(l[k]);
  }
  return out + "]";
}

// Every (key, reference) of an index in key order.
std::vector<std::pair<std::string, store::Ref>> entreesIndex(store::Index& idx) {
  std::vector<std::pair<std::string, store::Ref>> out;
  out.reserve(idx.size());
  for (auto r = idx.first(); r; r = idx.next()) out.push_back(*idx.current());
  return out;
}

// Keeps the one-to-one links of the old anchor store. A link of another shape
// is passed over with a line in the log (once, at its first text-1 segment),
// and the walk goes on: one 2-1 link of an anchor file must not cost every
// link after it. A link reaching past the end of either text is another
// text's link and is passed over too. Each link kept is also listed in the
// chain of kept links, so that the alignment keeps it as a link of its own
// rather than as a mere boundary of the path.
void conserverLiens(EtatFondation& g, const Textes& textes, const EtatAncrage& etat, store::Ref bidon) {
  writeLog(g, "Conservation des anciens points d'ancrage.");
  // Read only: the imported file stays as the import wrote it until the new
  // store is saved over it.
  const auto nom = nomComplet(g, kFichierAncrage);
  if (!nom || !existfileSafe(*nom)) {
    writeLog(g, std::string(kFichierAncrage) + " n'existe pas !");
    return;
  }
  store::Store* ouvert = nullptr;
  try {
    ouvert = &g.stores.openReadOnly(kDbAncrageAncien, *nom, store::Place::in_file, true);
  } catch (const store::StoreError&) {
    writeLog(g,
             "Un probleme est survenu lors de l'ouverture du fichier (fichier non trouve, endommage ou deja "
             "ouvert en ecriture) : " +
                 *nom);
    return;
  }
  store::Store& ancien = *ouvert;
  if (ancien.hasIndex("index1")) {
    store::Index& idx = ancien.openIndex("index1");
    const std::uint32_t finI = textes[0].nbseg ? *textes[0].nbseg + 1 : UINT32_MAX;
    const std::uint32_t finJ = textes[1].nbseg ? *textes[1].nbseg + 1 : UINT32_MAX;
    for (const auto& [cle, ref] : entreesIndex(idx)) {
      const auto i = numeroDeCle(cle);
      const cellal lien = ancien.read<cellal>(ref);
      const bool unAUn = i && lien.segs1.size() == 1 && lien.segs1[0] == *i && lien.segs2.size() == 1;
      if (!unAUn) {
        if (!i || lien.segs1.empty() || lien.segs1[0] == *i)
          writeLog(g, "Attention : lien non conserve comme point d'ancrage (pas un couple simple) : " +
                          texteListe(lien.segs1) + " - " + texteListe(lien.segs2));
        continue;
      }
      if (*i > finI || lien.segs2[0] > finJ) {
        writeLog(g, "Attention : lien non conserve comme point d'ancrage (hors des textes) : " +
                        texteListe(lien.segs1) + " - " + texteListe(lien.segs2));
        continue;
      }
      if (insertpointifnotexist(g, bidon, bidon, {*i, 0}, {lien.segs2[0]}, lien.status, *etat.treeal1, cle))
        g.stores.get(kDbAncrage).insertEnd(kChaineLiensConserves,
                                           cellal{0, bidon, bidon, {*i}, {lien.segs2[0]}, lien.status});
    }
  }
  g.stores.close(kDbAncrageAncien);
}

}  // namespace

bool insertpointifnotexist(EtatFondation& g, store::Ref prev, store::Ref next, const std::vector<std::uint32_t>& segs1,
                           const std::vector<std::uint32_t>& segs2, std::string_view status, store::Index& index,
                           std::string_view key) {
  if (index.search(key)) return false;
  writeLogLC(g, {"Ancrage conserve : (", std::string(key), ",", std::to_string(segs2.at(0)), ")"});
  const store::Ref r =
      g.stores.get(kDbAncrage).insertEnd(kChainePreal, cellal{0, prev, next, segs1, segs2, std::string(status)});
  index.insert(key, r);
  return true;
}

void insererancragesinitiaux(EtatFondation& g, const Textes& textes, EtatAncrage& etat) {
  const store::Ref bidon = etat.refbidon.value_or(store::Ref{});
  store::Index* treeal1 = etat.treeal1;
  if (!treeal1) return;

  if (etat.conservation) {
    conserverLiens(g, textes, etat, bidon);
    etat.conservation = false;
  }

  if (!textes[0].treesegpreal || !textes[1].treesegpreal) return;
  const auto marques1 = entreesIndex(*textes[0].treesegpreal);
  const auto marques2 = entreesIndex(*textes[1].treesegpreal);
  if (marques1.empty() || marques2.empty()) return;

  // The k-th mark of text 1 goes with the k-th mark of text 2, the start
  // sentinels being the first marks, until either text reaches its end
  // sentinel.
  std::size_t k = 0;
  for (; k + 1 < marques1.size() && k + 1 < marques2.size(); ++k) {
    const auto i = numeroDeCle(marques1[k].first);
    const auto j = numeroDeCle(marques2[k].first);
    if (!i || !j) continue;
    (void)insertpointifnotexist(g, bidon, bidon, {*i, 0}, {*j}, kStatutPreal, *treeal1, marques1[k].first);
  }
  if (k + 1 < marques1.size())
    writeLog(g, "Attention : il y a plus de marques de prealignement dans le fichier source.");
  if (k + 1 < marques2.size())
    writeLog(g, "Attention : il y a plus de marques de prealignement dans le fichier cible.");

  const auto i = numeroDeCle(marques1.back().first);
  const auto j = numeroDeCle(marques2.back().first);
  if (i && j) (void)insertpointifnotexist(g, bidon, bidon, {*i, 0}, {*j}, kStatutPreal, *treeal1, marques1.back().first);
}

}  // namespace brivel
