// The merge of alignments by transitive closure.
//
// Groups live in memory: each is a list of keys, ordered as the joins made
// it (a new key in front, an absorbed group's keys after the receiving
// group's), because the first key of the sort language decides its place.

#include "export/fusion.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/ecriture.h"
#include "export/sorties.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "readers/balisage.h"

namespace brivel {

namespace {

struct Cle {
  std::string langue;
  std::string id;
};

std::string texteCle(const Cle& c) { return c.langue + " " + c.id; }

class Fusion {
 public:
  // Joins the keys of one link into one group.
  void joindre(const std::vector<Cle>& cles) {
    const std::size_t g = groupeDe(cles.front());
    for (std::size_t i = 1; i < cles.size(); ++i) joindre(cles[i], g);
  }
  // The living groups in creation order.
  std::vector<const std::vector<Cle>*> groupes() const {
    std::vector<const std::vector<Cle>*> v;
    for (const auto& gr : groupes_)
      if (!gr.empty()) v.push_back(&gr);
    return v;
  }

 private:
  std::size_t groupeDe(const Cle& c) {
    const std::string t = texteCle(c);
    if (auto it = index_.find(t); it != index_.end()) return it->second;
    groupes_.push_back({c});
    index_.emplace(t, groupes_.size() - 1);
    return groupes_.size() - 1;
  }
  void joindre(const Cle& c, std::size_t g) {
    const std::string t = texteCle(c);
    auto it = index_.find(t);
    if (it == index_.end()) {
      groupes_[g].insert(groupes_[g].begin(), c);
      index_.emplace(t, g);
      return;
    }
    const std::size_t h = it->second;
    if (h == g) return;
    for (const Cle& k : groupes_[h]) index_[texteCle(k)] = g;
    auto& recu = groupes_[g];
    recu.insert(recu.end(), std::make_move_iterator(groupes_[h].begin()),
                std::make_move_iterator(groupes_[h].end()));
    groupes_[h].clear();
  }

  std::vector<std::vector<Cle>> groupes_;
  std::unordered_map<std::string, std::size_t> index_;
};


std::optional<std::string> lireTout(const std::string& fichier) {
  std::ifstream in(fichier, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return s;
}

// The text in UTF-8: a file that declares ISO-Latin-1 is converted.
std::string enUtf8(std::string texte) {
  if (texte.starts_with("<?xml")) {
    const std::string decl = texte.substr(0, texte.find("?>"));
    std::string bas;
    for (char c : decl) bas += maj_minuscule(c);
    if (bas.find("iso-8859-1") != std::string::npos || bas.find("latin1") != std::string::npos ||
        bas.find("latin-1") != std::string::npos)
      return strISO2StrUTF8(texte);
  }
  return texte;
}

struct Balise {
  std::string element;
  std::string attributs;
};

// The tags of a markup text in order: comments, processing instructions,
// CDATA sections and declarations are passed over.
class LecteurBalises {
 public:
  explicit LecteurBalises(std::string_view t) : t_(t) {}
  std::optional<Balise> suivante() {
    for (;;) {
      const std::size_t lt = t_.find('<', pos_);
      if (lt == std::string_view::npos) return std::nullopt;
      const std::string_view reste = t_.substr(lt);
      if (reste.starts_with("<!--")) {
        if (!sauter(lt, "-->")) return std::nullopt;
      } else if (reste.starts_with("<![CDATA[")) {
        if (!sauter(lt, "]]>")) return std::nullopt;
      } else if (reste.starts_with("<?")) {
        if (!sauter(lt, "?>")) return std::nullopt;
      } else if (reste.starts_with("<!")) {
        if (!sauter(lt, ">")) return std::nullopt;
      } else {
        // The end of the tag is the first ">" outside quotes.
        char guillemet = 0;
        std::size_t i = lt + 1;
        for (; i < t_.size(); ++i) {
          const char c = t_[i];
          if (guillemet) {
            if (c == guillemet) guillemet = 0;
          } else if (c == '"' || c == '\'') {
            guillemet = c;
          } else if (c == '>') {
            break;
          }
        }
        if (i >= t_.size()) return std::nullopt;
        const std::string_view tag = t_.substr(lt + 1, i - lt - 1);
        pos_ = i + 1;
        std::size_t n = 0;
        while (n < tag.size() && tag[n] != ' ' && tag[n] != '\t' && tag[n] != '\n' && tag[n] != '\r' &&
               tag[n] != '/')
          ++n;
        if (n == 0) continue;  // an end tag or a stray "<"
        return Balise{std::string(tag.substr(0, n)), std::string(tag.substr(n))};
      }
    }
  }

 private:
  bool sauter(std::size_t depuis, std::string_view fin) {
    const std::size_t p = t_.find(fin, depuis);
    if (p == std::string_view::npos) return false;
    pos_ = p + fin.size();
    return true;
  }
  std::string_view t_;
  std::size_t pos_ = 0;
};

// Tabs and line breaks between ids count as blanks.
std::string blancs(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return t;
}

// Reads one file into the groups; gives the languages it declares. A file
// that cannot be opened is logged and gives none.
listechaine lireFichier(EtatFondation& g, Fusion& fusion, const std::string& fichier) {
  listechaine langues;
  std::optional<std::string> contenu = lireTout(fichier);
  if (!contenu) {
    writeLog(g, "Impossible d'ouvrir le fichier " + fichier + " : il n'est pas fusionne.");
    return langues;
  }
  const std::string texte = enUtf8(std::move(*contenu));
  LecteurBalises lecteur(texte);
  while (auto b = lecteur.suivante()) {
    if (egalSansCasse(b->element, "translation")) {
      langues.push_back(valeurAttributCes(b->attributs, "lang"));
      continue;
    }
    if (!egalSansCasse(b->element, "link")) continue;
    // Each part stays at its place: an empty side is a side all the same
    // (only empty parts at the end carry nothing).
    listechaine parts = split(valeurAttributCes(b->attributs, "xtargets"), ';');
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.size() > langues.size()) {
      writeLog(g, "Pas assez de langues dans la liste.");
      break;
    }
    std::vector<Cle> cles;
    for (std::size_t k = 0; k < parts.size(); ++k)
      for (const auto& id : splitChaine(' ', blancs(parts[k])))
        cles.push_back({langues[k], id});
    if (g.io.isOpen(kLogSymbol)) {
      listechaine textes;
      for (const Cle& c : cles) textes.push_back(texteCle(c));
      g.io.writer(kLogSymbol).line("Liste Cle : " + notationListe(textes));
    }
    // A link without ids joins nothing.
    if (!cles.empty()) fusion.joindre(cles);
  }
  return langues;
}

// All digits, at least one.
bool entier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// a > b for two whole numbers of any length.
bool entierSuperieur(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

// The place of a group: the number of its first key of the sort language
// whose id reads as a number after its first character; 0 without one.
std::uint64_t numeroTri(const std::vector<Cle>& groupe, std::string_view langue) {
  for (const Cle& c : groupe) {
    if (c.langue != langue || c.id.size() < 2) continue;
    const std::string_view n = std::string_view(c.id).substr(1);
    if (!entier(n)) continue;
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
    if (ec == std::errc() && p == n.data() + n.size()) return v;
  }
  return 0;
}

bool pointSimple(const std::vector<Cle>& groupe, std::size_t nbLangues) {
  if (groupe.size() != nbLangues) return false;
  for (std::size_t i = 0; i < groupe.size(); ++i)
    for (std::size_t j = i + 1; j < groupe.size(); ++j)
      if (groupe[i].langue == groupe[j].langue) return false;
  return true;
}

// The ids of one language in a group, in increasing order.
listechaine idsTries(const std::vector<Cle>& groupe, std::string_view langue) {
  listechaine ids;
  for (const Cle& c : groupe) {
    if (c.langue != langue) continue;
    auto it = ids.begin();
    while (it != ids.end() && !idSuperieur(*it, c.id)) ++it;
    ids.insert(it, c.id);
  }
  return ids;
}

// Language codes that may stand in a file name.
bool paireSure(std::string_view paire, const listechaine& langues) {
  if (paire.find('/') != std::string_view::npos || paire.find('\\') != std::string_view::npos ||
      paire.find("..") != std::string_view::npos || langues.empty())
    return false;
  return std::none_of(langues.begin(), langues.end(), [](const std::string& l) { return l.empty(); });
}

struct Reglage {
  std::size_t nbLangues = 0;
  std::string langueTri;
  bool simplesSeuls = false;
};

// Writes one file per pair; false when a pair was refused or a file could
// not be written.
bool ecrireFusion(EtatFondation& g, const Fusion& fusion, std::string_view base, std::string_view paires,
                  const Reglage& r) {
  writeLog(g, "Tri des resultats selon " + r.langueTri);
  std::vector<std::pair<std::uint64_t, const std::vector<Cle>*>> tries;
  for (const auto* gr : fusion.groupes()) tries.emplace_back(numeroTri(*gr, r.langueTri), gr);
  std::stable_sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  bool tout = true;
  for (const std::string& paire : splitChaine(' ', paires)) {
    const listechaine langues = splitChaine('-', paire);
    const std::string nom = std::string(base) + "." + paire + ".ces";
    if (!paireSure(paire, langues)) {
      writeLog(g, "Paire de langues incorrecte : " + paire + ". Aucun fichier n'est ecrit pour elle.");
      tout = false;
      continue;
    }
    writeLog(g, "Ecriture de " + nom);
    std::optional<FichierExport> sortie;
    try {
      sortie.emplace(g, nom, HorsCodage::reference);
    } catch (const platform::PlatformError& e) {
      writeLog(g, "Impossible de creer le fichier " + nom + " : " + e.what());
      tout = false;
      continue;
    }
    bool ok = true;
    try {
      // A merge of alignments records no filter query.
      if (!ecrireEnteteAlignement(g, EtatExport{}, *sortie, "cesalign", langues, "sent", "UTF-8")) ok = false;
      std::string ligne;
      for (const auto* groupe : std::views::values(tries)) {
        if (r.simplesSeuls && !pointSimple(*groupe, r.nbLangues)) continue;
        ligne = "\t\t<link xtargets=\"";
        bool vide = true;
        for (std::size_t k = 0; k < langues.size(); ++k) {
          if (k) ligne += " ; ";
          const listechaine ids = idsTries(*groupe, langues[k]);
          for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i) ligne += ' ';
            ajouteEchappe(ligne, ids[i]);
          }
          vide = vide && ids.empty();
        }
        // A group with no segment in the pair's languages is no link of it.
        if (vide) continue;
        ligne += "\" />\n";
        sortie->ecrire(ligne);
      }
      ecrireFindeFichierAlignement(*sortie, "cesalign");
    } catch (const platform::PlatformError& e) {
      writeLog(g, "Erreur d'ecriture dans " + nom + " : " + e.what());
      ok = false;
    }
    ok = sortie->terminer(ok);
    g.io.selectScreen();
    if (!ok) {
      writeLog(g, "Le fichier " + nom + " n'a pas pu etre ecrit completement.");
      tout = false;
      continue;
    }
    g.io.screen().line("Creation de " + nom + " terminee.");
  }
  return tout;
}

}  // namespace

bool idSuperieur(std::string_view a, std::string_view b) {
  if (entier(a) && entier(b)) return entierSuperieur(a, b);
  if (a.size() > 1 && b.size() > 1 && entier(a.substr(1)) && entier(b.substr(1)))
    return entierSuperieur(a.substr(1), b.substr(1));
  return false;
}

bool clotureTransitive(EtatFondation& g, std::string_view fichierA, std::string_view fichierB, std::string_view base,
                       std::string_view paires, int simplesSeuls) {
  Fusion fusion;
  const listechaine l1 = lireFichier(g, fusion, std::string(fichierA));
  const listechaine l2 = lireFichier(g, fusion, std::string(fichierB));
  if (l1.empty()) {
    writeLog(g, "Aucune langue declaree dans " + std::string(fichierA) + " : rien n'est fusionne.");
    return false;
  }
  Reglage r;
  r.simplesSeuls = simplesSeuls == 1;
  r.langueTri = l1.front();
  r.nbLangues = l2.size();
  for (const auto& l : l1)
    if (std::find(l2.begin(), l2.end(), l) == l2.end()) ++r.nbLangues;
  return ecrireFusion(g, fusion, base, paires, r);
}

bool clotureTransitive2(EtatFondation& g, const listechaine& fichiers, std::string_view base, std::string_view paires,
                        int simplesSeuls) {
  Fusion fusion;
  listechaine tot;
  for (const auto& f : fichiers) {
    writeLog(g, "Lecture de " + f);
    const listechaine langues = lireFichier(g, fusion, f);
    listechaine nouvelles;
    for (const auto& l : langues)
      if (std::find(tot.begin(), tot.end(), l) == tot.end() &&
          std::find(nouvelles.begin(), nouvelles.end(), l) == nouvelles.end())
        nouvelles.push_back(l);
    tot.insert(tot.begin(), nouvelles.begin(), nouvelles.end());
  }
  if (tot.empty()) {
    writeLog(g, "Aucune langue declaree dans les fichiers a fusionner : rien n'est fusionne.");
    return false;
  }
  Reglage r;
  r.simplesSeuls = simplesSeuls == 1;
  r.langueTri = tot.front();
  r.nbLangues = tot.size();
  return ecrireFusion(g, fusion, base, paires, r);
}

}  // namespace brivel
