#include "document/formes.h"

#include <algorithm>
#include <array>

#include "foundation/keys.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

inline unsigned char octet(std::string_view t, std::size_t i) { return static_cast<unsigned char>(t[i]); }

// The character tests as byte tables, since they run on every byte of a book.
template <bool (*Test)(unsigned char)>
struct Table {
  static constexpr std::array<bool, 256> valeurs = [] {
    std::array<bool, 256> t{};
    for (std::size_t c = 0; c < t.size(); ++c) t[c] = Test(static_cast<unsigned char>(c));
    return t;
  }();
  bool operator()(unsigned char c) const { return valeurs[c]; }
};
constexpr bool lettreOuChiffre(unsigned char c) { return chiffre(c) || minuscule(c) || majuscule(c); }
constexpr Table<minuscule> estMinuscule;
constexpr Table<majuscule> estMajuscule;
constexpr Table<lettreOuChiffre> estLettreOuChiffre;

inline std::size_t longueurCaractere(std::string_view t, std::size_t i) {
  return octet(t, i) < 0x80 ? 1 : utf8CharLength(t, i);
}

// End of the run of characters from i whose every byte passes the test. A
// group is taken by whole characters, so that it never ends inside one: with
// `majuscule` (which knows the Latin-1 capitals 0xC0..0xDD, lead bytes in
// UTF-8) a multi-byte character never passes, since its continuation bytes
// are not capitals.
template <class Test>
std::size_t finGroupe(std::string_view t, std::size_t i, Test test) {
  while (i < t.size()) {
    unsigned char b = octet(t, i);
    if (b < 0x80) {
      if (!test(b)) return i;
      ++i;
      continue;
    }
    std::size_t n = utf8CharLength(t, i);
    for (std::size_t k = 0; k < n; ++k)
      if (!test(octet(t, i + k))) return i;
    i += n;
  }
  return i;
}

// Rules 2 and 3: group, then "." + group any number of times (two groups at
// least), then an optional final "."; greedy, never giving back.
template <class Test>
std::size_t longueurAcronyme(std::string_view t, Test test) {
  std::size_t j = finGroupe(t, 0, test);
  if (j == 0) return 0;
  int groupes = 1;
  while (j < t.size() && t[j] == '.') {
    std::size_t k = finGroupe(t, j + 1, test);
    if (k == j + 1) {
      if (groupes < 2) return 0;
      return j + 1;  // the final dot
    }
    j = k;
    ++groupes;
  }
  return groupes >= 2 ? j : 0;
}

std::size_t finChiffres(std::string_view t, std::size_t i) {
  while (i < t.size() && chiffre(octet(t, i))) ++i;
  return i;
}

std::size_t longueurNombre(const ParamSegmentation& p, std::string_view t) {
  std::size_t j = finChiffres(t, 0);
  if (j == 0) return 0;
  while (j + 1 < t.size() && p.separateurNum(octet(t, j)) && chiffre(octet(t, j + 1))) j = finChiffres(t, j + 1);
  return j;
}

inline bool alphanumEn(const ParamSegmentation& p, std::string_view t, std::size_t i, std::size_t n) {
  unsigned char b = octet(t, i);
  if (n == 1) return estLettreOuChiffre(b);
  return b > 0xC0 && !(p.aSeparateurMultioctet() && p.separateur(t.substr(i, n)));
}

std::size_t longueurMot(const ParamSegmentation& p, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    unsigned char b = octet(t, i);
    if (b < 0x80) {
      if (!estLettreOuChiffre(b)) break;
      ++i;
      continue;
    }
    std::size_t n = utf8CharLength(t, i);
    if (!alphanumEn(p, t, i, n)) break;
    i += n;
  }
  return i;
}

// Rule 5, given the length w of the word at the front.
std::size_t longueurAbreviation(const ParamSegmentation& p, std::string_view t, std::size_t w) {
  if (w > 0 && w < t.size() && t[w] == '.' && p.abreviation(t.substr(0, w))) return w + 1;
  if (t.size() >= 2 && majuscule(octet(t, 0)) && t[1] == '.') return 2;  // an initial
  return 0;
}

// Rule 1: the placeholder "<[n]>" and the position after it, when an entry n
// is pending; the entry is consumed.
std::optional<std::size_t> lireBalise(EtatEntree& etat, std::string_view t, std::string& balise) {
  if (t.size() < 2 || t[0] != '<' || t[1] != '[') return std::nullopt;
  std::size_t fin = t.find("]>", 2);
  if (fin == std::string_view::npos) return std::nullopt;
  std::string_view numero = t.substr(2, fin - 2);
  auto& entrees = etat.baliseinterne;
  auto it = std::find_if(entrees.begin(), entrees.end(), [&](const auto& e) { return e.first == numero; });
  if (it == entrees.end()) return std::nullopt;
  balise = std::move(it->second);
  entrees.erase(it);
  return fin + 2;
}

std::optional<FormeEtReste> decoupe(std::string_view t, std::size_t n) {
  if (n == 0) return std::nullopt;
  return FormeEtReste{std::string(t.substr(0, n)), t.substr(n)};
}

}  // namespace

namespace detail {

const ParamSegmentation& regles(const EtatEntree& etat) {
  // Missing parameters read as empty lists.
  static const ParamSegmentation vide("", {}, {}, {}, {});
  return etat.paramsegmentation ? *etat.paramsegmentation : vide;
}

std::size_t longueurEspacement(const ParamSegmentation& p, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '&' && t.size() - i >= 6 && t.compare(i, 6, "&nbsp;") == 0)
      i += 6;
    else if (p.espacement(octet(t, i)))
      ++i;
    else
      break;
  }
  return i;
}

std::string_view normaliserEspacement(std::string_view espacement, std::string& tampon) {
  // A form glued to the one before it ("Saint-Malo", "l'homme") keeps no
  // spacing, so that the text comes out as it was read; the common single
  // blank is kept as it stands.
  if (espacement.empty() || espacement == " ") return espacement;
  constexpr std::string_view entite = "&nbsp;";
  tampon.clear();
  bool dansBlancs = false;
  for (std::size_t i = 0; i < espacement.size();) {
    if (espacement.substr(i, entite.size()) == entite) {
      tampon += entite;
      i += entite.size();
      dansBlancs = false;
      continue;
    }
    if (!dansBlancs) tampon += ' ';
    dansBlancs = true;
    ++i;
  }
  return tampon;
}

LectureForme lireForme(EtatEntree& etat, const ParamSegmentation& p, std::string_view t, std::string& balise) {
  unsigned char b = octet(t, 0);
  if (b == '<')
    if (auto n = lireBalise(etat, t, balise)) return {*n, true};
  std::size_t n = 0;
  if (estMinuscule(b)) n = longueurAcronyme(t, estMinuscule);
  if (n == 0 && estMajuscule(b)) n = longueurAcronyme(t, estMajuscule);
  if (n == 0 && chiffre(b)) n = longueurNombre(p, t);
  if (n == 0) {
    std::size_t mot = longueurMot(p, t);
    n = longueurAbreviation(p, t, mot);
    if (n == 0) n = mot;
  }
  if (n == 0) n = longueurCaractere(t, 0);  // one character, else one byte
  return {n, false};
}

}  // namespace detail

std::string replacenlchar(std::string_view espacement) {
  std::string tampon;
  return std::string(detail::normaliserEspacement(espacement, tampon));
}

bool alphanum(const EtatEntree& etat, std::string_view c) {
  if (c.empty()) return false;
  return alphanumEn(detail::regles(etat), c, 0, c.size());
}

std::optional<FormeEtReste> lirebaliseinterne(EtatEntree& etat, std::string_view texte) {
  std::string balise;
  auto n = lireBalise(etat, texte, balise);
  if (!n) return std::nullopt;
  return FormeEtReste{std::move(balise), texte.substr(*n)};
}

std::optional<FormeEtReste> lireacromin(std::string_view texte) {
  return decoupe(texte, longueurAcronyme(texte, estMinuscule));
}

std::optional<FormeEtReste> lireacromaj(std::string_view texte) {
  return decoupe(texte, longueurAcronyme(texte, estMajuscule));
}

std::optional<FormeEtReste> lirenum(const EtatEntree& etat, std::string_view texte) {
  return decoupe(texte, longueurNombre(detail::regles(etat), texte));
}

std::optional<FormeEtReste> lireabrev(const EtatEntree& etat, std::string_view texte) {
  const ParamSegmentation& p = detail::regles(etat);
  return decoupe(texte, longueurAbreviation(p, texte, longueurMot(p, texte)));
}

std::optional<FormeEtReste> lirealphanum(const EtatEntree& etat, std::string_view texte) {
  return decoupe(texte, longueurMot(detail::regles(etat), texte));
}

std::optional<FormeEtReste> chaine_formedetete(EtatEntree& etat, std::string_view texte) {
  if (texte.empty()) return std::nullopt;
  std::string balise;
  detail::LectureForme l = detail::lireForme(etat, detail::regles(etat), texte, balise);
  if (l.balise) return FormeEtReste{std::move(balise), texte.substr(l.longueur)};
  return decoupe(texte, l.longueur);
}

listechaine chaine_listeforme(EtatEntree& etat, std::string_view texte) {
  listechaine formes;
  pourChaqueForme(etat, texte, [&](std::string_view esp, std::string_view forme) {
    formes.emplace_back(esp);
    formes.emplace_back(forme);
  });
  return formes;
}

namespace {

bool nonrepeteEn(const ParamSegmentation& p, std::string_view separateur, std::string_view apres) {
  std::size_t e = detail::longueurEspacement(p, apres);
  if (e == apres.size()) return false;
  return !(separateur.size() == 1 && apres[e] == separateur[0]);
}

}  // namespace

bool nonrepete(const EtatEntree& etat, std::string_view separateur, std::string_view apres) {
  return nonrepeteEn(detail::regles(etat), separateur, apres);
}

PhraseEtReste chaine_phrasedetete(EtatEntree& etat, std::string_view t) {
  const ParamSegmentation& p = detail::regles(etat);
  PhraseEtReste r;
  std::string tampon, balise;
  for (;;) {
    std::size_t e = detail::longueurEspacement(p, t);
    if (e == t.size()) {  // end of text; trailing spacing dropped
      r.reste = t.substr(t.size());
      return r;
    }
    std::string_view esp = detail::normaliserEspacement(t.substr(0, e), tampon);
    std::string_view apresEsp = t.substr(e);
    // The separator test comes first at every form position; once a form is
    // read, the characters inside it are never tested.
    std::string_view c = apresEsp.substr(0, longueurCaractere(apresEsp, 0));
    if (p.separateur(c) && nonrepeteEn(p, c, apresEsp.substr(c.size()))) {
      r.phrase.emplace_back(esp);
      r.phrase.emplace_back(c);
      r.reste = apresEsp.substr(c.size());
      return r;
    }
    detail::LectureForme l = detail::lireForme(etat, p, apresEsp, balise);
    r.phrase.emplace_back(esp);
    if (l.balise)
      r.phrase.push_back(std::move(balise));
    else
      r.phrase.emplace_back(apresEsp.substr(0, l.longueur));
    t = apresEsp.substr(l.longueur);
  }
}

std::vector<listechaine> bloc_listeSegment(EtatEntree& etat, std::string_view bloc) {
  std::vector<listechaine> phrases;
  while (!bloc.empty()) {
    PhraseEtReste r = chaine_phrasedetete(etat, bloc);
    phrases.push_back(std::move(r.phrase));
    bloc = r.reste;
  }
  return phrases;
}

}  // namespace brivel
