// Scores alignment parameter stores on the gold-aligned books and searches a
// few of their keys, leaving one book out. Not part of the test run.
//
//   brivel-tune [--source FILE] [--grid KEY=V1,V2]... [--descent [--rounds N]] [--fr-en]
//               [--jobs N] [--books DIR] [--book NAME]... [--brivel EXE] [--write FILE]
//               [--table FILE]
//
// The books are NAME.en.xml and NAME.fr.xml with their gold NAME.en-fr.gold.cesalign,
// aligned English first, or French first with --fr-en (the gold's sides swapped).
//
// Without --grid it aligns every book with the store made from --source (the
// built-in values when there is none) and prints the bead and pair figures
// of each book and their micro sums, with the links of one empty side (1-0,
// 0-1) found, in the gold and right: the quick way to score all the books.
//
// Each --grid names one axis of the search: "KEY=V1,V2,..." for a scalar key,
// "KEY[K]=V1,V2,..." for element K (1-based) of a list key, "KEY[K,L]=..."
// for elements K and L set together. Every combination of the axes' values
// is scored, and the one with the best sum of micro bead F1 and micro pair
// F1 wins (the first of equals, the source's values coming first when a grid
// lists them first). With --descent the axes are searched one after the
// other instead, each keeping its best value (replacing the current one only
// when strictly better), for --rounds rounds or until a round changes
// nothing: for more axes than a full grid can afford.
//
// The choice is made once on all the books (the store to ship) and once per
// book on the others; the figure given for a book is that of the store chosen
// without it. --write saves the values chosen on all the books as source
// lines; --table saves every score computed (candidate, book, found, gold and
// correct links, then pairs, tab-separated).
//
// Every candidate store is aligned by the brivel binary in a folder of its
// own, --jobs runs at a time, and scored with the end-to-end tests' scorer.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/parametres.h"
#include "config/sourceparam.h"
#include "e2e/scorer.h"
#include "foundation/etat.h"
#include "foundation/store.h"

namespace {

namespace fs = std::filesystem;
using brivel::test::Bead;
using brivel::test::Measure;
using brivel::test::Scores;

std::string lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

[[noreturn]] void arreter(const std::string& message) {
  std::fprintf(stderr, "brivel-tune: %s\n", message.c_str());
  std::exit(2);
}

// One axis of the search.
struct Axe {
  std::string cle;
  std::vector<std::size_t> elements;  // 0-based; empty for a scalar key
  std::vector<std::string> valeurs;
  std::string nom() const {
    std::string n = cle;
    if (!elements.empty()) {
      n += '[';
      for (std::size_t k = 0; k < elements.size(); ++k) n += (k ? "," : "") + std::to_string(elements[k] + 1);
      n += ']';
    }
    return n;
  }
};

std::vector<std::string> couper(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t debut = 0;
  for (;;) {
    const std::size_t fin = s.find(sep, debut);
    out.push_back(s.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut));
    if (fin == std::string::npos) return out;
    debut = fin + 1;
  }
}

Axe lireAxe(const std::string& axe) {
  const std::size_t egal = axe.find('=');
  if (egal == std::string::npos) arreter("--grid needs KEY=V1,V2,...: " + axe);
  Axe a;
  std::string cle = axe.substr(0, egal);
  if (const std::size_t crochet = cle.find('['); crochet != std::string::npos) {
    if (cle.back() != ']') arreter("bad element list in " + axe);
    for (const std::string& e : couper(cle.substr(crochet + 1, cle.size() - crochet - 2), ',')) {
      const auto k = brivel::lireEntierParam(e);
      if (!k || *k < 1) arreter("bad element number in " + axe);
      a.elements.push_back(static_cast<std::size_t>(*k - 1));
    }
    cle.resize(crochet);
  }
  const brivel::CleParam* k = brivel::chercherCleParam(cle);
  if (!k) arreter("unknown key " + cle);
  if ((k->type == brivel::TypeParam::listeReels) != !a.elements.empty())
    arreter(cle + (a.elements.empty() ? " is a list: name its elements, KEY[K]=..." : " is not a list"));
  for (std::size_t e : a.elements)
    if (e >= k->longueur) arreter(cle + " has " + std::to_string(k->longueur) + " elements");
  a.cle = cle;
  a.valeurs = couper(axe.substr(egal + 1), ',');
  for (const std::string& v : a.valeurs) {
    const bool bon = k->type == brivel::TypeParam::integer ? brivel::lireEntierParam(v).has_value()
                                                            : brivel::lireReelParam(v).has_value();
    if (!bon) arreter("bad value " + v + " in " + axe);
  }
  return a;
}

// A candidate: the values of the keys it changes, as source texts.
using Candidat = std::map<std::string, std::string>;

std::string nomCandidat(const Candidat& c) {
  std::string n;
  for (const auto& [k, v] : c) n += (n.empty() ? "" : " ") + k + "=" + v;
  return n.empty() ? "(source)" : n;
}

// The stores: the built-in values, the source's changes, the candidate's.
class Magasins {
 public:
  explicit Magasins(std::vector<brivel::ChangementParam> source) : source_(std::move(source)) {
    const fs::path base = fs::temp_directory_path() / ("brivel-tune-base-" + std::to_string(::getpid()) + ".dat");
    ecrire(base, {});
    brivel::store::Store& s = g_.stores.open(brivel::selParam, base.string(), brivel::store::Place::in_file);
    for (const auto& k : brivel::clesParametres)
      if (k.type == brivel::TypeParam::listeReels) listes_[std::string(k.nom)] = brivel::lireparamlistereel(s, k.nom);
      else if (k.type != brivel::TypeParam::string && s.first(k.nom)) {
        if (k.type == brivel::TypeParam::real) scalaires_[std::string(k.nom)] = texteReel(brivel::lireparamreal(s, k.nom));
        else scalaires_[std::string(k.nom)] = std::to_string(brivel::lireParamInteger(s, k.nom));
      }
    g_.stores.close(brivel::selParam);
    fs::remove(base);
  }

  void ecrire(const fs::path& fichier, const Candidat& c) {
    brivel::ecrireParametresIntegres(g_, fichier.string());
    brivel::store::Store& s = g_.stores.open(brivel::selParam, fichier.string(), brivel::store::Place::in_file);
    std::string erreur;
    for (const auto& ch : source_)
      if (!brivel::appliquerChangementParam(s, ch, erreur)) arreter(erreur);
    for (const auto& [k, v] : c) {
      brivel::ChangementParam ch;
      ch.cle = k;
      ch.type = brivel::chercherCleParam(k)->type;
      ch.valeur = v;
      if (!brivel::appliquerChangementParam(s, ch, erreur)) arreter(erreur);
    }
    g_.stores.close(brivel::selParam);
  }

  // The candidate with the axis at value V.
  Candidat avec(const Candidat& c, const Axe& a, const std::string& v) const {
    Candidat r = c;
    if (a.elements.empty()) {
      r[a.cle] = v;
      return r;
    }
    std::vector<double> l = liste(c, a.cle);
    for (std::size_t e : a.elements) l[e] = *brivel::lireReelParam(v);
    r[a.cle] = brivel::texteListeParam(l);
    return r;
  }
  // The axis's value in candidate C (the first element's, for a list).
  std::string valeur(const Candidat& c, const Axe& a) const {
    if (a.elements.empty()) {
      if (auto it = c.find(a.cle); it != c.end()) return it->second;
      auto it = scalaires_.find(a.cle);
      return it == scalaires_.end() ? "?" : it->second;
    }
    return texteReel(liste(c, a.cle)[a.elements.front()]);
  }
  // A candidate without the keys whose value is the source's.
  Candidat reduit(const Candidat& c) const {
    Candidat r;
    for (const auto& [k, v] : c) {
      auto l = listes_.find(k);
      if (l != listes_.end() ? brivel::texteListeParam(l->second) != v : scalaires_.count(k) == 0 || scalaires_.at(k) != v)
        r[k] = v;
    }
    return r;
  }
  std::string valeurSource(const std::string& cle) const {
    if (auto l = listes_.find(cle); l != listes_.end()) return brivel::texteListeParam(l->second);
    auto it = scalaires_.find(cle);
    return it == scalaires_.end() ? "" : it->second;
  }

 private:
  static std::string texteReel(double x) { return brivel::texteListeParam({x}); }
  std::vector<double> liste(const Candidat& c, const std::string& cle) const {
    if (auto it = c.find(cle); it != c.end()) return *brivel::lireListeParam(it->second);
    return listes_.at(cle);
  }

  brivel::EtatFondation g_;
  std::vector<brivel::ChangementParam> source_;
  std::map<std::string, std::vector<double>> listes_;
  std::map<std::string, std::string> scalaires_;
};

// Runs EXE with ARGS in folder DIR, its output into DIR/run.txt; the exit
// status, -1 when it did not exit normally.
int lancer(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir) {
  // Nothing is allocated after the fork: other threads may hold the heap.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int fd = ::open("run.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    const int nul = ::open("/dev/null", O_RDONLY);
    if (nul >= 0) ::dup2(nul, 0);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int st = 0;
  if (::waitpid(pid, &st, 0) < 0) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Livre {
  std::string nom;
  std::vector<Bead> gold;
  std::string texte1, texte2;  // the inputs, text 1 first
};

class Evaluateur {
 public:
  Evaluateur(Magasins& m, std::string exe, fs::path livres, std::vector<Livre> l, fs::path travail, int jobs)
      : magasins_(m), exe_(std::move(exe)), dossierLivres_(std::move(livres)), livres_(std::move(l)),
        travail_(std::move(travail)), jobs_(jobs) {}

  const std::vector<Livre>& livres() const { return livres_; }
  // Whether some run failed: its folder holds what it printed.
  bool echecs() const { return echecs_ > 0; }

  // The scores of every book under each candidate (computed once each).
  void evaluer(const std::vector<Candidat>& candidats) {
    struct Tache {
      std::size_t id;
      std::size_t livre;
    };
    std::vector<Tache> taches;
    std::set<Candidat> vus;
    for (const Candidat& c : candidats) {
      if (cache_.count(c) || !vus.insert(c).second) continue;
      const std::size_t id = noms_.size();
      noms_.push_back(c);
      const fs::path dir = travail_ / ("c" + std::to_string(id));
      fs::create_directories(dir);
      magasins_.ecrire(dir / "p.dat", c);
      resultats_.emplace_back(livres_.size());
      for (std::size_t b = 0; b < livres_.size(); ++b) taches.push_back({id, b});
    }
    std::atomic<std::size_t> suivante{0};
    auto travailler = [&] {
      for (std::size_t k; (k = suivante++) < taches.size();) {
        const Tache& t = taches[k];
        const Livre& l = livres_[t.livre];
        const fs::path dir = travail_ / ("c" + std::to_string(t.id)) / l.nom;
        fs::create_directories(dir);
        for (const std::string* f : {&l.texte1, &l.texte2}) {
          std::error_code ec;
          fs::create_symlink(dossierLivres_ / *f, dir / *f, ec);
        }
        const int st = lancer(exe_,
                              {l.texte1, l.texte2, "-format1", "xml", "-format2", "xml", "-paramfile", "../p.dat",
                               "-export_file", "out.cesalign"},
                              dir);
        Scores s;
        std::string erreur;
        const auto ours = st == 0 ? brivel::test::readCesAlign(lire(dir / "out.cesalign"), erreur) : std::nullopt;
        if (ours) {
          s = brivel::test::score(*ours, l.gold);
        } else {
          // A failed run finds nothing.
          s = brivel::test::score({}, l.gold);
          ++echecs_;
          std::fprintf(stderr, "brivel-tune: %s failed under %s (see %s)\n", l.nom.c_str(),
                       nomCandidat(noms_[t.id]).c_str(), (dir / "run.txt").c_str());
        }
        resultats_[t.id][t.livre] = s;
        // Keep the folder small: the stores of a run are not needed again.
        std::error_code ec;
        fs::remove_all(dir / "temp", ec);
      }
    };
    std::vector<std::thread> fils;
    for (int k = 0; k < std::max(1, jobs_); ++k) fils.emplace_back(travailler);
    for (auto& f : fils) f.join();
    for (std::size_t id = cache_.size(); id < noms_.size(); ++id) cache_[noms_[id]] = id;
  }

  const Scores& scores(const Candidat& c, std::size_t livre) {
    if (!cache_.count(c)) evaluer({c});
    return resultats_[cache_.at(c)][livre];
  }

  // Every score computed, one line per candidate and book: the candidate,
  // the book, then found, gold and correct links and pairs, tab-separated.
  void ecrireTable(const fs::path& fichier) const {
    std::ofstream out(fichier, std::ios::binary);
    for (std::size_t id = 0; id < noms_.size(); ++id)
      for (std::size_t b = 0; b < livres_.size(); ++b) {
        const Scores& s = resultats_[id][b];
        out << nomCandidat(noms_[id]) << '\t' << livres_[b].nom << '\t' << s.links.found << '\t'
            << s.links.reference << '\t' << s.links.correct << '\t' << s.pairs.found << '\t' << s.pairs.reference
            << '\t' << s.pairs.correct << '\n';
      }
  }

  // Micro sums over the books of a set.
  Scores somme(const Candidat& c, const std::vector<std::size_t>& ensemble) {
    Scores t;
    for (std::size_t b : ensemble) {
      const Scores& s = scores(c, b);
      for (auto [a, x] : {std::pair{&t.links, &s.links}, std::pair{&t.pairs, &s.pairs}, std::pair{&t.nulls, &s.nulls}}) {
        a->found += x->found;
        a->reference += x->reference;
        a->correct += x->correct;
      }
    }
    return t;
  }

 private:
  Magasins& magasins_;
  std::string exe_;
  fs::path dossierLivres_;
  std::vector<Livre> livres_;
  fs::path travail_;
  int jobs_;
  std::vector<Candidat> noms_;
  std::vector<std::vector<Scores>> resultats_;
  std::map<Candidat, std::size_t> cache_;
  std::atomic<int> echecs_{0};
};

double objectif(const Scores& s) { return s.links.f1() + s.pairs.f1(); }

// Every combination of the axes' values.
std::vector<Candidat> grille(const Magasins& m, const std::vector<Axe>& axes) {
  std::vector<Candidat> out{Candidat{}};
  for (const Axe& a : axes) {
    std::vector<Candidat> suite;
    for (const Candidat& c : out)
      for (const std::string& v : a.valeurs) suite.push_back(m.reduit(m.avec(c, a, v)));
    out = std::move(suite);
  }
  return out;
}

// The best of the candidates on a set of books; the first of equals.
Candidat meilleur(Evaluateur& ev, const std::vector<Candidat>& candidats, const std::vector<std::size_t>& ensemble) {
  Candidat choisi = candidats.front();
  double o = objectif(ev.somme(choisi, ensemble));
  for (const Candidat& c : candidats) {
    const double x = objectif(ev.somme(c, ensemble));
    if (x > o + 1e-12) {
      o = x;
      choisi = c;
    }
  }
  return choisi;
}

Candidat descendre(Evaluateur& ev, const Magasins& m, const std::vector<Axe>& axes, int tours,
                   const std::vector<std::size_t>& ensemble) {
  Candidat courant;
  for (int tour = 0; tour < tours; ++tour) {
    bool change = false;
    for (const Axe& a : axes) {
      std::vector<Candidat> essais;
      for (const std::string& v : a.valeurs) essais.push_back(m.reduit(m.avec(courant, a, v)));
      ev.evaluer(essais);
      double meilleur = objectif(ev.somme(courant, ensemble));
      for (const Candidat& e : essais) {
        const double o = objectif(ev.somme(e, ensemble));
        if (o > meilleur + 1e-12) {
          meilleur = o;
          courant = e;
          change = true;
        }
      }
    }
    if (!change) break;
  }
  return courant;
}

void imprimer(const char* quoi, const Scores& s) {
  std::printf(" %s %.3f %.3f %.3f |", quoi, s.links.precision(), s.links.recall(), s.links.f1());
  std::printf(" %.3f %.3f %.3f |", s.pairs.precision(), s.pairs.recall(), s.pairs.f1());
  std::printf(" %4zu %4zu %4zu |", s.nulls.found, s.nulls.reference, s.nulls.correct);
}

void ajouter(Scores& t, const Scores& s) {
  for (auto [a, x] : {std::pair{&t.links, &s.links}, std::pair{&t.pairs, &s.pairs}, std::pair{&t.nulls, &s.nulls}}) {
    a->found += x->found;
    a->reference += x->reference;
    a->correct += x->correct;
  }
}

fs::path dossierExecutable() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : p.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  std::string sourceFichier, ecrireFichier, tableFichier;
  std::vector<Axe> axes;
  std::vector<std::string> noms;
  int tours = 2, jobs = 4;
  bool descente = false, inverse = false;
  fs::path livres = fs::path(BRIVEL_TEST_DATA) / "transread";
  std::string exe = (dossierExecutable() / "brivel").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto valeur = [&]() -> std::string {
      if (i + 1 >= argc) arreter(a + " needs a value");
      return argv[++i];
    };
    if (a == "--source") sourceFichier = valeur();
    else if (a == "--grid") axes.push_back(lireAxe(valeur()));
    else if (a == "--rounds") tours = std::atoi(valeur().c_str());
    else if (a == "--descent") descente = true;
    else if (a == "--fr-en") inverse = true;
    else if (a == "--jobs") jobs = std::atoi(valeur().c_str());
    else if (a == "--books") livres = valeur();
    else if (a == "--book") noms.push_back(valeur());
    else if (a == "--brivel") exe = valeur();
    else if (a == "--write") ecrireFichier = valeur();
    else if (a == "--table") tableFichier = valeur();
    else arreter("unknown argument " + a +
                 "\nusage: brivel-tune [--source FILE] [--grid KEY=V1,V2]... [--descent] [--rounds N] [--fr-en] [--jobs N] [--books DIR] "
                 "[--book NAME]... [--brivel EXE] [--write FILE] [--table FILE]");
  }
  // Every run works in a folder of its own: relative paths would be read
  // from there.
  exe = fs::absolute(exe).string();
  livres = fs::absolute(livres);
  if (!fs::exists(exe)) arreter("no brivel binary at " + exe);

  std::vector<brivel::ChangementParam> source;
  if (!sourceFichier.empty()) {
    if (!fs::exists(sourceFichier)) arreter("no source " + sourceFichier);
    std::string erreur;
    auto lus = brivel::lireSourceParam(lire(sourceFichier), erreur);
    if (!lus) arreter(sourceFichier + ": " + erreur);
    source = std::move(*lus);
  }
  if (noms.empty()) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(livres, ec)) {
      const std::string n = e.path().filename().string();
      const std::string fin = ".en-fr.gold.cesalign";
      if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0)
        noms.push_back(n.substr(0, n.size() - fin.size()));
    }
    std::sort(noms.begin(), noms.end());
  }
  if (noms.empty()) arreter("no gold-aligned book in " + livres.string());
  std::vector<Livre> l;
  for (const std::string& n : noms) {
    std::string erreur;
    auto gold = brivel::test::readCesAlign(lire(livres / (n + ".en-fr.gold.cesalign")), erreur);
    if (!gold) arreter(n + " gold: " + erreur);
    if (inverse) {
      for (Bead& b : *gold) std::swap(b.side1, b.side2);
      l.push_back({n, std::move(*gold), n + ".fr.xml", n + ".en.xml"});
    } else {
      l.push_back({n, std::move(*gold), n + ".en.xml", n + ".fr.xml"});
    }
  }

  char modele[] = "/tmp/brivel-tune.XXXXXX";
  if (!::mkdtemp(modele)) arreter("cannot make a work folder");
  const fs::path travail = modele;

  Magasins magasins(source);
  Evaluateur ev(magasins, exe, livres, std::move(l), travail, jobs);
  const std::size_t n = ev.livres().size();
  std::vector<std::size_t> tous(n);
  for (std::size_t b = 0; b < n; ++b) tous[b] = b;

  const Candidat base;
  ev.evaluer({base});
  std::vector<Candidat> choisis(n);
  Candidat partout;
  if (!axes.empty()) {
    std::vector<Candidat> tousCandidats;
    if (!descente) {
      tousCandidats = grille(magasins, axes);
      std::fprintf(stderr, "brivel-tune: %zu candidates, %zu runs\n", tousCandidats.size(), tousCandidats.size() * n);
      ev.evaluer(tousCandidats);
    }
    auto chercher = [&](const std::vector<std::size_t>& ensemble) {
      return descente ? descendre(ev, magasins, axes, tours, ensemble) : meilleur(ev, tousCandidats, ensemble);
    };
    partout = chercher(tous);
    if (n > 1)
      for (std::size_t b = 0; b < n; ++b) {
        std::vector<std::size_t> autres;
        for (std::size_t x = 0; x < n; ++x)
          if (x != b) autres.push_back(x);
        choisis[b] = chercher(autres);
      }
  }

  std::printf("%-14s| source bead P R F1 | pair P R F1 | 1-0/0-1 found gold ok |", "book");
  if (!axes.empty())
    std::printf(" left out: bead P R F1 | pair P R F1 | 1-0/0-1 found gold ok | store chosen on the others");
  std::printf("\n");
  Scores avant, apres;
  for (std::size_t b = 0; b < n; ++b) {
    std::printf("%-14s|", ev.livres()[b].nom.c_str());
    const Scores& s0 = ev.scores(base, b);
    ajouter(avant, s0);
    imprimer("", s0);
    if (!axes.empty()) {
      const Scores& s1 = ev.scores(choisis[b], b);
      ajouter(apres, s1);
      imprimer("", s1);
      std::printf(" %s", nomCandidat(choisis[b]).c_str());
    }
    std::printf("\n");
  }
  std::printf("%-14s|", "micro");
  imprimer("", avant);
  if (!axes.empty()) imprimer("", apres);
  std::printf("\n");

  if (!axes.empty()) {
    std::printf("\nchosen on all %zu books: %s\n", n, nomCandidat(partout).c_str());
    for (std::size_t b = 0; b < n; ++b) {
      std::printf("%-14s|", ev.livres()[b].nom.c_str());
      imprimer("", ev.scores(partout, b));
      std::printf("\n");
    }
    std::printf("%-14s|", "micro");
    imprimer("", ev.somme(partout, tous));
    std::printf("\n");
    for (const Axe& a : axes)
      std::printf("  %-32s %s -> %s\n", a.nom().c_str(), magasins.valeur(base, a).c_str(),
                  magasins.valeur(partout, a).c_str());
    if (!ecrireFichier.empty()) {
      std::ofstream out(ecrireFichier, std::ios::binary);
      for (const auto& [k, v] : partout) out << k << "=" << v << "\n";
      std::printf("written to %s\n", ecrireFichier.c_str());
    }
  }
  if (!tableFichier.empty()) ev.ecrireTable(tableFichier);
  if (ev.echecs()) {
    std::fprintf(stderr, "brivel-tune: the runs that failed are kept in %s\n", travail.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(travail, ec);
  }
  return 0;
}
