/*
 * Turns the tokens of the command line into the Reglages a run works from, or into one line saying
 * why they are refused. refusLigneCommande judges names, values and combinations against the table
 * kOptions; lireLigneCommande counts on that having passed, fills in the defaults, puts the
 * program folder in the session, looks the files up and pairs them, and names the exports. The two
 * directions of std::optional differ: the functions in "refus" give a text when something is wrong
 * and nothing when all is well, while the reading functions give nothing on failure. demandeUsage
 * recognises a request for help apart from both.
 */
#include "driver/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "foundation/tools.h"
#include "foundation/unicode.h"
#include "lexicon/regex.h"

namespace brivel {

namespace {

// The space is the one separator of tokens: two words with a tab between them stay a single token.
constexpr char kBlank = ' ';

// Lowers the ASCII letters alone, whatever the locale, and leaves other bytes as they are, so a
// multi-byte character comes through whole.
std::string minuscules(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// An empty name does not end with a separator; the test comes first because back() on an empty
// view is undefined.
bool finitParSeparateur(std::string_view s) { return !s.empty() && platform::isSeparator(s.back()); }

// A warning or a refusal: on standard error, after what the screen holds, so
// that a terminal shows the lines in the order they were written.
void signaler(platform::TextWriter& out, platform::TextWriter& err, std::string_view ligne) {
  out.flush();
  err.line(ligne);
  // The error stream is flushed too, so that what is written to the screen next cannot appear
  // before this line.
  err.flush();
}

// Whether two names designate the same existing file (a path written two ways
// included).
bool memeFichier(std::string a, std::string b) {
  // A user's '\' between folders reads as '/'.
  std::replace(a.begin(), a.end(), '\\', '/');
  std::replace(b.begin(), b.end(), '\\', '/');
  std::error_code ec;
  bool same = std::filesystem::equivalent(a, b, ec);
  // An error from equivalent, as for a name that designates nothing yet, counts as "not the same":
  // an export that does not exist cannot clash with an input.
  return !ec && same;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tokens

FrontTok fronttok(std::string_view s) {
  // Leading blanks are skipped, so the token never starts with one. A string of blanks alone moves
  // start to its end and gives an empty token with an empty rest.
  std::size_t start = 0;
  while (start < s.size() && s[start] == kBlank) ++start;
  std::size_t end = s.find(kBlank, start);
  if (end == std::string_view::npos) return {std::string(s.substr(start)), std::string()};
  // The rest begins right after a single blank: with two blanks between a and b it keeps the
  // second, which the next call skips. When the blank is the last character, end + 1 equals the
  // size and substr gives an empty rest.
  return {std::string(s.substr(start, end - start)), std::string(s.substr(end + 1))};
}

// Cuts the string by calling fronttok on what the previous call left. Each call with a non-empty
// rest shortens it, so the loop ends; an empty string gives an empty list.
std::vector<std::string> listeparam(std::string_view s) {
  std::vector<std::string> out;
  std::string rest(s);
  while (!rest.empty()) {
    FrontTok t = fronttok(rest);
    out.push_back(std::move(t.token));
    rest = std::move(t.rest);
  }
  return out;
}

// Names and values stand in one flat list, and the value is the token after the name: with -learn
// yes, asking for -learn gives yes. An empty value is given back as it is, not replaced by the
// default, so a caller whose default is empty cannot tell "given empty" from "not given".
std::string lireparam(std::string_view defaut, std::string_view nom, const std::vector<std::string>& liste) {
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i] != nom) continue;
    // The first occurrence decides: as the last token it has no value and
    // the default stands.
    if (i + 1 < liste.size()) return liste[i + 1];
    break;
  }
  return std::string(defaut);
}

// ---------------------------------------------------------------------------
// Name parts

std::optional<std::string> extensionDe(std::string_view nom) {
  // The extension is what follows the last dot, without the dot: bovary.en.txt gives txt. A name
  // that ends with a dot has an empty extension, which is not the same as having none.
  std::size_t dot = nom.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  for (std::size_t i = dot + 1; i < nom.size(); ++i)
    if (platform::isSeparator(nom[i])) return std::nullopt;  // the dot is in a folder name
  // A dot right after another one opens no extension, so ".." and a name such as a..txt have none.
  if (dot > 0 && nom[dot - 1] == '.') return std::nullopt;
  return std::string(nom.substr(dot + 1));
}

// Cuts NAME.LANG.EXT from the right by asking extensionDe twice. bovary.en.txt gives ext txt, then
// langue en from what is left, and nom bovary; a folder in front stays part of nom. Without an
// extension there is no result at all.
std::optional<PartiesNom> filenameprefixesuffixe(std::string_view fichier, std::string_view numero) {
  std::optional<std::string> ext = extensionDe(fichier);
  if (!ext) return std::nullopt;
  PartiesNom p;
  p.ext = *ext;
  // The 1 is the dot: for bovary.en.txt, 13 - 3 - 1 leaves the 9 characters of bovary.en.
  std::string_view reste = fichier.substr(0, fichier.size() - ext->size() - 1);
  if (std::optional<std::string> langue = extensionDe(reste)) {
    p.langue = *langue;
    p.nom = std::string(reste.substr(0, reste.size() - langue->size() - 1));
  } else {
    // With no language part, as in bovary.txt, the caller's number stands for the language, and
    // langueParDefaut lets the caller warn about it.
    p.langue = std::string(numero);
    p.nom = std::string(reste);
    p.langueParDefaut = true;
  }
  return p;
}

// Brings the accepted spellings, in upper or lower case, to the three names kUTF8, kUTF16 and
// kISOLatin1, so that the rest of the code can compare encodings with ==. An unknown spelling
// gives nothing rather than a default; the caller chooses what to do.
std::optional<std::string> normalizecodage(std::string_view codage) {
  const std::string c = minuscules(codage);
  if (c == "utf8" || c == "utf-8") return std::string(kUTF8);
  if (c == "utf16" || c == "utf-16" || c == "utf16le" || c == "utf-16le") return std::string(kUTF16);
  if (c == "iso-latin-1" || c == "iso-8859-1" || c == "iso8859-1" || c == "iso_8859-1" || c == "latin-1" ||
      c == "latin1" || c == "l1")
    return std::string(kISOLatin1);
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> paireDeLangues(std::string_view s) {
  // The first hyphen cuts the pair, and a second one is then refused as a character that is no
  // letter: en-fr gives en and fr, en-fr-de leaves fr-de on the right and gives nothing.
  const std::size_t tiret = s.find('-');
  if (tiret == std::string_view::npos) return std::nullopt;
  const std::string a(s.substr(0, tiret)), b(s.substr(tiret + 1));
  const auto lettres = [](const std::string& c) {
    return !c.empty() &&
           std::all_of(c.begin(), c.end(), [](char x) { return (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z'); });
  };
  // The two languages are compared without regard to case, so en-EN is refused, but they are given
  // back as they were typed.
  if (!lettres(a) || !lettres(b) || minuscules(a) == minuscules(b)) return std::nullopt;
  return std::pair{a, b};
}

// ---------------------------------------------------------------------------
// The option table and the checks of the arguments

namespace {

// The one list of the option names and of the values each accepts; the third field counts only for
// SorteValeur::parmi. An option missing here is refused as unknown. A new one also has to be read
// in lireLigneCommande and written into ecrireUsage by hand, as neither goes through this table.
constexpr DefinitionOption kOptions[] = {
    {"-brivel_dir", SorteValeur::texte, {}},
    {"-paramfile", SorteValeur::texte, {}},
    {"-verbose", SorteValeur::ouiNon, {}},
    {"-format1", SorteValeur::parmi, kFormatsLus1},
    {"-format2", SorteValeur::parmi, kFormatsLus},
    {"-encoding1", SorteValeur::codage, {}},
    {"-encoding2", SorteValeur::codage, {}},
    {"-anchor_points_file", SorteValeur::texte, {}},
    {"-anchor_points_format", SorteValeur::parmi, "dat|ces"},
    {"-preal_tag", SorteValeur::texte, {}},
    {"-container_tag", SorteValeur::texte, {}},
    {"-id_attr", SorteValeur::texte, {}},
    {"-segmentation_tag", SorteValeur::texte, {}},
    {"-tokenization_tag", SorteValeur::texte, {}},
    {"-internal_segmentation", SorteValeur::entier, {}},
    {"-export_format", SorteValeur::parmi, kFormatsExport},
    {"-export_file", SorteValeur::texte, {}},
    {"-export_encoding", SorteValeur::codageExport, {}},
    {"-save_dat", SorteValeur::ouiNon, {}},
    {"-reference_file", SorteValeur::texte, {}},
    {"-reference_format", SorteValeur::parmi, "ces|dat"},
    {"-cognate_prealign", SorteValeur::ouiNon, {}},
    {"-apriori_count", SorteValeur::fichierEcrit, {}},
    {"-export_per_document", SorteValeur::ouiNon, {}},
    {"-export_documents", SorteValeur::parmi, "cesana|txs|cesana2|txt"},
    {"-yes", SorteValeur::ouiNon, {}},
    {"-learn", SorteValeur::ouiNon, {}},
    {"-corresp_file", SorteValeur::texte, {}},
    {"-learn_corpus", SorteValeur::texte, {}},
    {"-export_links", SorteValeur::fichierEcrit, {}},
    {"-lexicon", SorteValeur::ouiNon, {}},
    {"-lexicon_source", SorteValeur::texte, {}},
    {"-lexicon_target", SorteValeur::texte, {}},
};

constexpr std::string_view kMotsAide[] = {"-h", "-help", "--help"};
constexpr std::string_view kRenvoi = " (brivel -h lists the options)";
// The commands that take the place of FILE1 and FILE2, with their arguments.
constexpr std::string_view kCommandes[] = {"-merge OUTPUT_FOLDER FILE...", "-import_wordlist FILE [STORE]"};

bool estAide(std::string_view t) {
  return std::find(std::begin(kMotsAide), std::end(kMotsAide), t) != std::end(kMotsAide);
}

// Looks for v among values parted by bars, whole and with case. With dat|ces and ces, the first
// pass compares dat, drops four characters, and the second compares ces. The last value has no bar
// after it: substr up to npos takes all that is left, and the loop stops there.
bool parmiValeurs(std::string_view valeurs, std::string_view v) {
  while (!valeurs.empty()) {
    const std::size_t barre = valeurs.find('|');
    if (valeurs.substr(0, barre) == v) return true;
    if (barre == std::string_view::npos) break;
    valeurs.remove_prefix(barre + 1);
  }
  return false;
}

bool estEntier(std::string_view v) {
  long n = 0;
  auto [fin, err] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole value has to be consumed: 12a stops at the a and is refused. So is a number too
  // large for a long, through err, and one with a leading plus, which from_chars does not take.
  // The number itself is dropped; only its form matters here.
  return !v.empty() && err == std::errc() && fin == v.data() + v.size();
}

// Why the value of an option is refused; nothing when it is accepted.
std::optional<std::string> refusValeur(const DefinitionOption& o, std::string_view v) {
  // The refusals open with the option and its value as typed, such as "-learn maybe is not one of
  // yes|no".
  const std::string dit = std::string(o.nom) + " " + std::string(v);
  switch (o.sorte) {
    case SorteValeur::texte:
      return std::nullopt;
    case SorteValeur::ouiNon:
      if (v == "yes" || v == "no") return std::nullopt;
      return dit + " is not one of yes|no";
    case SorteValeur::entier:
      if (estEntier(v)) return std::nullopt;
      return dit + " is not an integer";
    case SorteValeur::parmi:
      if (parmiValeurs(o.valeurs, v)) return std::nullopt;
      return dit + " is not one of " + std::string(o.valeurs);
    case SorteValeur::codage:
      if (normalizecodage(v)) return std::nullopt;
      return dit + " is not an encoding brivel reads (UTF-8, ISO-Latin-1 or UTF-16)";
    case SorteValeur::fichierEcrit: {
      std::error_code ec;
      // The file need not exist, since the run is to write it. What is refused is an empty name,
      // one ending in a separator, and one that is a folder already; an error from is_directory
      // counts as "not a folder".
      if (!v.empty() && !finitParSeparateur(v) && !std::filesystem::is_directory(std::string(v), ec))
        return std::nullopt;
      return dit + " is not a file name (a file the run writes, not a folder)";
    }
    case SorteValeur::codageExport: {
      const std::optional<std::string> c = normalizecodage(v);
      // The reading side accepts UTF-16 and the writing side does not, hence a kind of its own
      // beside SorteValeur::codage.
      if (c && *c != kUTF16) return std::nullopt;
      return dit + " is not an encoding brivel writes (UTF-8 or ISO-Latin-1)";
    }
  }
  // Each kind above returns from its own case. A kind added to SorteValeur without a case here
  // would have its values accepted unchecked.
  return std::nullopt;
}

// The line for a token that names no option, with the right form when it is
// a known option written with two dashes or with "=".
std::string refusNom(std::string_view t) {
  // Only the first word of each entry is the command name, the rest being its arguments for the
  // message. This comes before the test on the dash, as the commands begin with one too and would
  // otherwise be reported as unknown options.
  for (std::string_view commande : kCommandes)
    if (t == commande.substr(0, commande.find(' ')))
      return std::string(t) + " is a command of its own, in the place of FILE1: brivel " + std::string(commande);
  if (t.empty() || t.front() != '-')
    return "unexpected argument " + std::string(t) + ": options come after FILE1 and FILE2 as -name VALUE" +
           std::string(kRenvoi);
  // The name is reduced to the form the table knows before it is looked up. --learn=yes is cut at
  // the = into --learn and yes, loses one dash, and is answered with "write -learn yes"; --learn
  // alone is answered with "write -learn VALUE".
  std::string_view nom = t, valeur;
  bool egal = false;
  if (const std::size_t e = t.find('='); e != std::string_view::npos) {
    nom = t.substr(0, e);
    valeur = t.substr(e + 1);
    egal = true;
  }
  if (nom.starts_with("--")) nom.remove_prefix(1);
  // The advice is given only when the token was really rewritten and the result is a known option;
  // otherwise the general line follows.
  if ((egal || nom.size() < t.size()) && definitionOption(nom))
    return "unknown option " + std::string(t) + ": write " + std::string(nom) + " " +
           (egal ? std::string(valeur) : std::string("VALUE")) + " (one dash, the value as the next argument)";
  return "unknown option " + std::string(t) + std::string(kRenvoi);
}

// FILE1 is a translation memory: -format1 says so, or its extension when
// -format1 is not given.
bool estMemoire(const std::vector<std::string>& tokens, const std::vector<std::string>& options) {
  // An explicit -format1 settles the matter even against the extension, so a .tmx file given with
  // another format is not taken as a memory. The `options` here are the tokens after FILE1 and
  // FILE2.
  const std::string format1 = lireparam("", "-format1", options);
  if (!format1.empty()) return format1 == kFormatMemoire;
  return !tokens.empty() && extensionDe(tokens[0]) == std::string(kFormatMemoire);
}

// Why a lexicon pattern is refused, compiled as the lexicon compiles it;
// nothing when it is accepted ("<>" and nothing keep every word). The
// lexicon compiles it only once the texts are aligned, where a faulty one
// leaves the lexicon empty without a word.
std::optional<std::string> refusMotif(std::string_view motif) {
  if (motif.empty() || motif == "<>") return std::nullopt;
  // The automaton is built between the states 1 and 0, and the search below must use the same two:
  // it starts from 1 and succeeds on reaching 0.
  EtatLexique g;
  g.dernieretat = 2;
  const std::string corps = traiterDebutArret(g, motif, 1);
  if (!construireAutomate1(g, corps, 1, 0))
    return "does not compile: a group, class or token test left open, a lone final backslash, or counts too large "
           "to unfold";
  // A character outside a token test crosses no token: an automaton that
  // never reaches the final state 0 recognises nothing.
  std::vector<std::uint32_t> aVoir{1}, vus{1};
  // Goes through the states that can be reached from 1. A state enters vus when it is first seen,
  // so loops in the automaton do not make the search endless. With the transitions 1 to 3 and 3 to
  // 0 it takes 1, then 3, then 0, and accepts the pattern.
  while (!aVoir.empty()) {
    const std::uint32_t e = aVoir.back();
    aVoir.pop_back();
    if (e == 0) return std::nullopt;
    for (const TransitTok& t : g.transittok)
      if (t.source == e && std::find(vus.begin(), vus.end(), t.target) == vus.end()) {
        vus.push_back(t.target);
        aVoir.push_back(t.target);
      }
  }
  return "recognises no token: every word is written inside a token test <...>";
}

// The options that do not go together, whatever the texts.
std::optional<std::string> refusCombinaisons(const std::vector<std::string>& options);

}  // namespace

std::span<const DefinitionOption> optionsLigneCommande() { return kOptions; }

// The pointer leads into the constant table, so it stays valid for the whole program and callers
// may keep the name it holds. Names are compared exactly, dash included.
const DefinitionOption* definitionOption(std::string_view nom) {
  for (const DefinitionOption& o : kOptions)
    if (o.nom == nom) return &o;
  return nullptr;
}

// Help counts as asked for in either of the first two places, then at the option names only: after
// FILE1 FILE2, "-learn yes -h" asks for it, while in "-export_file -h" the -h is a value.
bool demandeUsage(const std::vector<std::string>& tokens) {
  for (std::size_t i = 0; i < tokens.size() && i < 2; ++i)
    if (estAide(tokens[i])) return true;
  // Past FILE1 and FILE2 only where an option name stands, not in a value.
  for (std::size_t i = 2; i < tokens.size(); i += 2) {
    if (estAide(tokens[i])) return true;
    // Past an unknown name it is no longer certain which tokens are names and which are values, so
    // the search stops and refusLigneCommande is left to report that name.
    if (!definitionOption(tokens[i])) return false;
  }
  return false;
}

// Reports the first thing wrong and stops. The form of the options is checked first, then what
// they mean together, so that the second part can read values through lireparam knowing that each
// name is known, has a value and stands there once.
std::optional<std::string> refusLigneCommande(const std::vector<std::string>& tokens) {
  for (std::size_t i = 0; i < tokens.size() && i < 2; ++i)
    if (definitionOption(tokens[i]))
      return "option " + tokens[i] + " in the place of FILE" + std::to_string(i + 1) +
             ": the two files come first (brivel FILE1 FILE2 [OPTIONS])";
  std::vector<std::string_view> vus;
  // Names and values alternate from the third token on, hence the step of two. With a b -learn yes
  // -verbose, i is 4 at -verbose, i + 1 reaches the size 5, and the option is reported as having
  // no value.
  for (std::size_t i = 2; i < tokens.size(); i += 2) {
    const DefinitionOption* o = definitionOption(tokens[i]);
    if (!o) return refusNom(tokens[i]);
    if (std::find(vus.begin(), vus.end(), o->nom) != vus.end()) return "option " + tokens[i] + " is given twice";
    // What is kept is the name in the table, which outlives this function, and not a view of the
    // token.
    vus.push_back(o->nom);
    if (i + 1 >= tokens.size()) return "option " + tokens[i] + " has no value" + std::string(kRenvoi);
    if (std::optional<std::string> r = refusValeur(*o, tokens[i + 1])) return r;
  }
  // With two tokens or fewer the range goes from end to end and gives an empty list; begin() + 2
  // would run past the end of a shorter list.
  const std::vector<std::string> options(tokens.size() > 2 ? tokens.begin() + 2 : tokens.end(), tokens.end());
  // A memory brings its own texts and links, so FILE2 names languages instead of a file and the
  // options about a second document or about anchors lose their object. They are refused rather
  // than passed over. This branch returns by itself: the check of the two extensions further down
  // does not apply to it.
  if (estMemoire(tokens, options)) {
    if (tokens.size() < 2 || !paireDeLangues(tokens[1]))
      return "with a translation memory as FILE1, FILE2 names its two languages as LANG1-LANG2 (eg. en-fr), not " +
             (tokens.size() < 2 ? std::string("nothing") : tokens[1]);
    if (!lireparam("", "-format2", options).empty())
      return "-format2 has no use with a translation memory: FILE2 names the languages";
    if (lireparam("no", "-save_dat", options) == "yes")
      return "-save_dat yes keeps the stores of documents read, not those of a translation memory";
    if (!lireparam("", "-anchor_points_file", options).empty())
      return "-anchor_points_file has no use with a translation memory: its links are the alignment";
    // Its token stores hold no token types: nothing to count or to weigh.
    if (lireparam("no", "-cognate_prealign", options) == "yes")
      return "-cognate_prealign yes has no use with a translation memory: its links are the alignment";
    if (!lireparam("", "-apriori_count", options).empty())
      return "-apriori_count has no use with a translation memory: its links are the alignment";
    // The learning reads the words of the two texts read as documents, which a
    // memory's stores do not hold: it would be passed over in silence.
    for (const char* o : {"-learn_corpus", "-export_links"})
      if (!lireparam("", o, options).empty())
        return std::string(o) + " has no use with a translation memory: the learning reads documents";
    if (lireparam("no", "-learn", options) == "yes")
      return "-learn yes has no use with a translation memory: the learning reads documents";
    return refusCombinaisons(options);
  }
  // A format taken from a file's extension must be one that is read: a file
  // named a.en.text would otherwise be found unreadable only once the run
  // has started.
  for (std::size_t k = 0; k < 2 && k < tokens.size(); ++k) {
    const std::string option = "-format" + std::to_string(k + 1);
    // A -format option given for this text takes the place of its extension, whatever that is, and
    // it has already been checked against the same list.
    if (!lireparam("", option, options).empty()) continue;
    std::optional<std::string> ext = extensionDe(tokens[k]);
    // Each text has its own list of formats, the first that of FILE1. A name without an extension
    // passes here, and it is filenameprefixesuffixe that turns it down in lireLigneCommande.
    if (ext && !parmiValeurs(k == 0 ? kFormatsLus1 : kFormatsLus, *ext))
      return "the extension of " + tokens[k] + " names no format brivel reads: give " + option + " (" +
             std::string(k == 0 ? kFormatsLus1 : kFormatsLus) + ")";
  }
  return refusCombinaisons(options);
}

namespace {

// Called for memories and documents alike, after their own checks. An option given with an empty
// value counts as not given in the tests with empty().
std::optional<std::string> refusCombinaisons(const std::vector<std::string>& options) {
  if (!lireparam("", "-anchor_points_file", options).empty() &&
      lireparam("", "-anchor_points_format", options).empty())
    return "-anchor_points_file needs -anchor_points_format dat or ces";
  // Only this direction is refused: -reference_file alone is enough, its format being ces by
  // default.
  if (lireparam("", "-reference_file", options).empty() && !lireparam("", "-reference_format", options).empty())
    return "-reference_format needs -reference_file";
  // The token links are the correspondences that the learning extracts from
  // the run's alignment: without it there is nothing to write.
  if (!lireparam("", "-export_links", options).empty() && lireparam("no", "-learn", options) != "yes" &&
      lireparam("", "-learn_corpus", options).empty())
    return "-export_links needs -learn yes or -learn_corpus FILE: its token links are the word correspondences "
           "learnt from the run's alignment";
  // So is the lexicon.
  if (lireparam("", "-lexicon", options) == "yes" && lireparam("no", "-learn", options) != "yes" &&
      lireparam("", "-learn_corpus", options).empty())
    return "-lexicon yes needs -learn yes or -learn_corpus FILE: its words are the word correspondences learnt "
           "from the run's alignment";
  for (const char* o : {"-lexicon_source", "-lexicon_target"}) {
    // Presence is tested in the list and not by an empty value, because an empty pattern is legal:
    // refusMotif accepts it as keeping every word.
    if (std::find(options.begin(), options.end(), o) == options.end()) continue;
    if (lireparam("no", "-lexicon", options) != "yes")
      return std::string(o) + " needs -lexicon yes: its pattern picks the words the lexicon lists";
    const std::string motif = lireparam("", o, options);
    if (std::optional<std::string> pourquoi = refusMotif(motif))
      return std::string(o) + " " + motif + " " + *pourquoi;
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameter file and checks

std::optional<std::string> defaultparamfile(const Session& session, std::string_view dossierBrivel,
                                            std::string_view langue1, std::string_view langue2,
                                            platform::TextWriter& out) {
  // Gives the parameter file made for the two languages when there is one, and the general one
  // otherwise. Nothing comes back only when the session has no program folder.
  const std::string* repertoire = session.find("RepertoireBrivel");
  if (!repertoire) return std::nullopt;
  // The folder is joined as it is and must end with its separator: /usr/local/brivel/ with en and
  // fr gives /usr/local/brivel/param/param.en.fr.dat. The order of the languages counts.
  std::string candidat = std::string(dossierBrivel) + "param/param." + std::string(langue1) + "." +
                         std::string(langue2) + ".dat";
  if (platform::fileExists(candidat)) return candidat;
  out.line("Fichier de parametre " + candidat + " non trouve. Utilisation des parametres par defaut.");
  // The general file is not looked for here. Its absence shows later, when the chosen parameter
  // file goes through veriffile.
  return *repertoire + "param/param.default.dat";
}

bool veriffile(std::string_view nom, platform::TextWriter& out, platform::TextWriter& err) {
  // The name may be a pattern, and one match is enough. An empty name is refused without a search.
  if (!nom.empty() && !platform::findFiles(nom).empty()) return true;
  signaler(out, err, "Abandon : " + std::string(nom) + " introuvable !");
  out.newline();
  return false;
}

bool veriffiles(std::string_view file1, std::string_view file2, std::string_view paramFile,
                std::string_view anchorFile, platform::TextWriter& out, platform::TextWriter& err) {
  // Compares the names as typed, so it catches the same argument given twice and not one file
  // written two ways.
  if (file1 == file2) {
    signaler(out, err, "Abandon : source et cible sont identiques");
    return false;
  }
  if (!veriffile(file1, out, err) || !veriffile(file2, out, err) || !veriffile(paramFile, out, err)) return false;
  // The anchor file is optional, and an empty name stands for none; the other three have to be
  // found. The checks stop at the first that fails, so one line is written and not several.
  if (!anchorFile.empty() && !veriffile(anchorFile, out, err)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// The whole command line

std::optional<Reglages> lireLigneCommande(const std::vector<std::string>& tokens, Session& session,
                                          platform::TextWriter& out, platform::TextWriter& err) {
  // Follows an order that matters: the name parts give the languages, the languages and the
  // program folder give the default parameter file, and the parts with the format give the default
  // export. The files are looked up only once all values are known. Failure gives nothing, but the
  // session may already hold the new program folder by then.
  Reglages r;
  r.file1 = tokens.size() > 0 ? tokens[0] : std::string();
  r.file2 = tokens.size() > 1 ? tokens[1] : std::string();
  const std::vector<std::string> options(tokens.size() > 2 ? tokens.begin() + 2 : tokens.end(), tokens.end());
  const auto opt = [&](std::string_view nom, std::string_view defaut) { return lireparam(defaut, nom, options); };
  // Tells an option that was given from one that took its default, which opt cannot do when the
  // two values are equal.
  const auto donne = [&](std::string_view nom) { return std::find(options.begin(), options.end(), nom) != options.end(); };

  const char* const avertissement = " -> File names should be NAME.LANG.EXT (eg. bovary.en.txt & bovary.fr.txt)";
  // Settled before the names are taken apart, since it decides whether FILE2 is a file or a pair
  // of languages.
  r.memoire = estMemoire(tokens, options);
  std::optional<PartiesNom> p1 = filenameprefixesuffixe(r.file1, "1");
  if (!p1) return std::nullopt;
  std::optional<PartiesNom> p2;
  if (r.memoire) {
    // The languages are those FILE2 names; the memory's own name may hold
    // them too (memory.en-fr.tmx), and is the NAME of the export.
    const std::optional<std::pair<std::string, std::string>> langues = paireDeLangues(r.file2);
    if (!langues) return std::nullopt;
    // Replaces whatever filenameprefixesuffixe took for a language: en-fr from memory.en-fr.tmx,
    // or the number 1 from memory.tmx. Clearing the flag goes with it, as the language is now a
    // given one.
    p1->langue = langues->first;
    p1->langueParDefaut = false;
    // Text 2 comes from the same memory, so it shares the name and extension of text 1 and differs
    // by its language alone.
    p2 = PartiesNom{p1->nom, langues->second, p1->ext, false};
  } else {
    // This warns and goes on: the languages are then called 1 and 2, and bovary.txt would give the
    // default export bovary.1-2.cesalign.
    if (p1->langueParDefaut) signaler(out, err, r.file1 + avertissement);
    p2 = filenameprefixesuffixe(r.file2, "2");
    if (!p2) return std::nullopt;
    if (p2->langueParDefaut) signaler(out, err, r.file2 + avertissement);
  }
  r.parties1 = *p1;
  r.parties2 = *p2;

  // -brivel_dir replaces the session's program folder. File names are joined
  // to it without a separator, so a folder typed without its final one (as
  // the usage text shows it) gets one.
  const std::string* repertoire = session.find("RepertoireBrivel");
  if (!repertoire) return std::nullopt;
  // The value is copied before removeOne takes the entry out, so nothing depends on the pointer
  // from find afterwards.
  std::string ancien = *repertoire;
  (void)session.removeOne("RepertoireBrivel");
  r.brivelDir = opt("-brivel_dir", ancien);
  // Makes /usr/local/brivel into /usr/local/brivel/. An empty folder stays empty: adding a
  // separator would turn it from a relative place into the root.
  if (!r.brivelDir.empty() && !finitParSeparateur(r.brivelDir)) r.brivelDir += '/';
  session.append("RepertoireBrivel", r.brivelDir);

  // Has to come after the session has its new folder, because the general parameter file is looked
  // up through the session and the one for the languages through r.brivelDir; both then name the
  // same place.
  std::optional<std::string> parDefaut =
      defaultparamfile(session, r.brivelDir, r.parties1.langue, r.parties2.langue, out);
  if (!parDefaut) return std::nullopt;

  // The values have passed refusLigneCommande: the encodings have a name.
  const auto codage = [&](std::string_view nom) {
    return normalizecodage(opt(nom, kUTF8)).value_or(std::string(kUTF8));
  };
  r.paramFile = opt("-paramfile", *parDefaut);
  r.verbose = opt("-verbose", "no");
  // Without an option the extension is the format, which is why refusLigneCommande checks the
  // extension against the formats that are read.
  r.format1 = opt("-format1", r.parties1.ext);
  r.format2 = opt("-format2", r.parties2.ext);
  r.encoding1 = codage("-encoding1");
  r.encoding2 = codage("-encoding2");
  // The encoding falls back to UTF-8, so its value alone would not show whether the user asked for
  // it; these two flags keep that.
  r.encoding1Donne = donne("-encoding1");
  r.encoding2Donne = donne("-encoding2");
  r.anchorPointsFile = opt("-anchor_points_file", "");
  r.anchorPointsFormat = opt("-anchor_points_format", "");
  r.prealTag = opt("-preal_tag", "");
  r.containerTag = opt("-container_tag", "");
  r.idAttr = opt("-id_attr", "");
  r.segmentationTag = opt("-segmentation_tag", "s");
  r.tokenizationTag = opt("-tokenization_tag", "w");
  r.internalSegmentation = opt("-internal_segmentation", "0");
  r.exportFormat = opt("-export_format", "cesalign");
  // Named after a file of text 1: a pattern's own NAME would name the export
  // with its wildcards.
  const auto exportDe = [&](std::string_view fichier1) {
    // The name comes from the file passed in and the languages from FILE1 and FILE2. With en and
    // fr, texts/bovary.en.txt gives texts/bovary.en-fr.cesalign, in the folder of text 1.
    // r.exportFormat has to be set before the first call.
    const std::optional<PartiesNom> p = filenameprefixesuffixe(fichier1, "1");
    std::string nom = p ? p->nom : std::string(fichier1);
    // memory.en-fr.tmx gives memory.en-fr.FORMAT, not memory.en-fr.en-fr.FORMAT.
    if (r.memoire) nom = r.parties1.nom;
    return nom + "." + r.parties1.langue + "-" + r.parties2.langue + "." + r.exportFormat;
  };
  // Provisional when it is the default: once the files are found it is named again after a real
  // one, or emptied when there are several pairs.
  r.exportFile = opt("-export_file", exportDe(r.file1));
  r.exportEncoding = codage("-export_encoding");
  r.saveDat = opt("-save_dat", "no");
  r.referenceFile = opt("-reference_file", "");
  r.referenceFormat = opt("-reference_format", "ces");
  r.cognatePrealign = opt("-cognate_prealign", "no");
  r.aprioriCount = opt("-apriori_count", "");
  r.exportParDocument = opt("-export_per_document", "no") == "yes";
  r.exportDocuments = opt("-export_documents", "");
  r.ouiATout = opt("-yes", "no") == "yes";
  r.learn = opt("-learn", "no");
  r.correspFile = opt("-corresp_file", "");
  r.learnCorpus = opt("-learn_corpus", "");
  r.exportLinks = opt("-export_links", "");
  r.lexicon = opt("-lexicon", "no") == "yes";
  r.lexiconSource = opt("-lexicon_source", "<>");
  r.lexiconTarget = opt("-lexicon_target", "<>");

  // The values lose their option names here and are told apart by place alone, so the order is
  // part of their meaning.
  r.listeXml = {r.containerTag, r.segmentationTag, r.idAttr, r.internalSegmentation, r.tokenizationTag};

  out.line("Verification");
  // FILE2 is not looked up, being a pair of languages, and there is nothing to pair: only
  // paires.texte1 is filled. This branch ends with its own check of the export and returns before
  // the pairing of documents.
  if (r.memoire) {
    if (!veriffile(r.file1, out, err) || !veriffile(r.paramFile, out, err)) return std::nullopt;
    // Every memory the name matches is read, in order, as one bitext.
    for (const platform::FoundFile& f : platform::findFiles(r.file1)) r.paires.texte1.push_back(f.path);
    // front() is valid here because veriffile has just found at least one file for this name.
    if (!donne("-export_file")) r.exportFile = exportDe(r.paires.texte1.front());
    if (!r.referenceFile.empty() && !veriffile(r.referenceFile, out, err)) return std::nullopt;
    for (const platform::FoundFile& f : platform::findFiles(r.file1))
      if (memeFichier(f.path, r.exportFile)) {
        signaler(out, err, "Abandon : le fichier d'export " + r.exportFile + " est un des fichiers d'entree");
        return std::nullopt;
      }
    return r;
  }
  if (!veriffiles(r.file1, r.file2, r.paramFile, r.anchorPointsFile, out, err)) return std::nullopt;
  if (!r.referenceFile.empty() && !veriffile(r.referenceFile, out, err)) return std::nullopt;
  // The learning would only log that it cannot open the corpus, and the run
  // end as if it had learnt from it.
  if (!r.learnCorpus.empty()) {
    std::error_code ec;
    // A folder is tested for by itself, since on some platforms opening one for reading succeeds
    // and only the reading fails. The stream is a temporary and is closed again at once.
    if (std::filesystem::is_directory(r.learnCorpus, ec) || !std::ifstream(r.learnCorpus, std::ios::binary)) {
      signaler(out, err, "brivel: -learn_corpus " + r.learnCorpus + " cannot be read: it names no readable file of line pairs");
      return std::nullopt;
    }
  }

  // The files the names pair: those left out are named, and names that pair
  // nothing stop the set-up here rather than give an empty text.
  const Appariement a = apparierFichiers(r.file1, r.file2);
  // Files without a partner are only named, and the run goes on with the pairs there are. When no
  // pair is left, the one line below takes the place of a line per file.
  if (!a.paires.texte1.empty()) {
    for (const std::string& f : a.seuls1)
      signaler(out, err, "brivel: " + f + " has no partner among " + r.file2 + ": it is left out");
    for (const std::string& f : a.seuls2)
      signaler(out, err, "brivel: " + f + " has no partner among " + r.file1 + ": it is left out");
  } else {
    signaler(out, err,
             "brivel: no pair: no file of " + r.file1 + " shares its NAME with a file of " + r.file2 +
                 " (a pair is NAME.LANG1.EXT and NAME.LANG2.EXT, eg. bovary.en.txt and bovary.fr.txt)");
    return std::nullopt;
  }
  r.paires = a.paires;
  if (!donne("-export_file")) {
    // Either exportFile or exportsParPaire carries the names, not both. One pair gives exportFile;
    // several give one name per pair, in the order of paires.texte1, with exportFile emptied. An
    // -export_file from the user stands for all the pairs, and the list then stays empty.
    if (r.paires.texte1.size() == 1)
      r.exportFile = exportDe(r.paires.texte1.front());
    else {
      for (const std::string& f : r.paires.texte1) r.exportsParPaire.push_back(exportDe(f));
      r.exportFile.clear();
    }
  }

  // The export must never overwrite one of the texts it is made from.
  std::vector<std::string> exports = r.exportsParPaire;
  // An empty list means a single export, so the check below runs over one list in both cases.
  if (exports.empty()) exports.push_back(r.exportFile);
  // Looks at every file the two names match, those left out of the pairs included, and compares
  // the files themselves, so another spelling of the same path is caught as well. This is done
  // before the settings are given back, hence before a run can start from them.
  for (const std::string* pattern : {&r.file1, &r.file2})
    for (const platform::FoundFile& f : platform::findFiles(*pattern))
      for (const std::string& e : exports)
        if (memeFichier(f.path, e)) {
          signaler(out, err, "Abandon : le fichier d'export " + e + " est un des fichiers d'entree");
          return std::nullopt;
        }
  return r;
}

// ---------------------------------------------------------------------------
// Echo and usage

void ecrireReglages(const Reglages& r, platform::TextWriter& out) {
  // Writes the settings as they were finally chosen, defaults included. The first lines are always
  // there, even for empty values; the later ones appear only when their option is in use.
  out.line("File1 : " + r.file1);
  out.line("File2 : " + r.file2);
  out.line("Format1 : " + r.format1);
  out.line("Fotmat2 : " + r.format2);
  out.line("Encoding1 : " + r.encoding1);
  out.line("Encoding2 : " + r.encoding2);
  out.line("XML : container : <" + r.containerTag + "> segmentation <" + r.segmentationTag +
           "> int. segmentation <" + r.internalSegmentation + "> id attr.: '" + r.idAttr + "' tokenisation <" +
           r.tokenizationTag + ">");
  out.line("Anchor points <" + r.prealTag + ">    anchor file : " + r.anchorPointsFile +
           "    anchor file format : " + r.anchorPointsFormat);
  // With several pairs exportFile is empty, so the names of the pairs are shown instead, parted by
  // blanks.
  std::string exports = r.exportFile;
  if (!r.exportsParPaire.empty()) exports = concatListeChaineSep(r.exportsParPaire, " ");
  out.line("Output FILE : " + exports + "   format : " + r.exportFormat + "   encoding : " + r.exportEncoding);
  if (!r.referenceFile.empty())
    out.line("Reference : " + r.referenceFile + "   format : " + r.referenceFormat);
  // Either of the two options is enough for the line, as the count can be asked for without the
  // pre-alignment.
  if (r.cognatePrealign == "yes" || !r.aprioriCount.empty())
    out.line("Cognate pre-alignment : " + r.cognatePrealign + "   a-priori count file : " + r.aprioriCount);
  if (r.exportParDocument) out.line("Export per document : yes");
  if (!r.exportDocuments.empty()) out.line("Segmented documents : " + r.exportDocuments);
  if (r.ouiATout) out.line("Questions : answered yes");
  if (r.learn == "yes" || !r.correspFile.empty() || !r.learnCorpus.empty())
    out.line("Learning : " + r.learn + "   correspondence file : " + r.correspFile + "   line pairs : " +
             r.learnCorpus);
  if (!r.exportLinks.empty()) out.line("Token links : " + r.exportLinks + "   format : cesalign");
  if (r.lexicon)
    out.line("Lexicon : source pattern : " + r.lexiconSource + "   target pattern : " + r.lexiconTarget);
}

// The text is kept by hand, apart from kOptions and the lists of formats: a change to an option or
// to its values has to be made here too.
void ecrireUsage(platform::TextWriter& out) {
  static const char* const lignes[] = {
      "USAGE : brivel FILE1 FILE2 [OPTIONS]",
      "Options : ",
      "          -brivel_dir BRIVEL_DIR (eg. /usr/local/brivel)",
      "          -format1 FILE1_FORMAT (txt|ces|html|tmx|bitxt|dat|ttg|txs|xip|xml)",
      "          -format2 FILE2_FORMAT (txt|ces|html|tmx|bitxt|dat|ttg|txs|xip|xml)",
      "          -encoding1 FILE1_ENCODING (UTF-8|ISO-Latin-1|UTF-16)",
      "          -encoding2 FILE2_ENCODING (UTF-8|ISO-Latin-1|UTF-16)",
      "          -anchor_points_file ANCHOR_POINTS_FILE",
      "          -anchor_points_format ANCHOR_POINTS_FORMAT (dat|ces)",
      "          -preal_tag PREALIGNING_TAG (eg. p)",
      "          -container_tag (eg. body)",
      "          -id_attr IDENTIFIER_ATTRIBUTE (default=id)",
      "          -segmentation_tag SEGMENTATION_TAG (default=s)",
      "          -tokenization_tag (default=t)",
      "          -internal_segmentation",
      "          -export_file OUTPUT_FILENAME",
      "          -export_format OUTPUT_FORMAT (cesalign|html|tmx|full_tmx|txt|txt12|txt_corr)",
      "          -export_encoding OUTPUT_ENCODING",
      "          -save_dat (yes|no)",
      "          -verbose (yes|no)",
      "          -reference_file REFERENCE_ALIGNMENT (scores the alignment against it)",
      "          -reference_format REFERENCE_FORMAT (ces|dat, default=ces)",
      "          -cognate_prealign (yes|no) (more anchors by cognate density, default=no)",
      "          -apriori_count COUNT_FILE (appends the a-priori anchor count)",
      "          -export_per_document (yes|no) (one alignment per document of FILE1)",
      "          -export_documents DOCUMENT_FORMAT (cesana|txs|cesana2|txt: the segmented texts beside the export)",
      "          -yes (yes|no) (yes answers yes to every question of the run)",
      "          -learn (yes|no) (learn word correspondences from the alignment)",
      "          -corresp_file CORRESPONDENCE_PARAMETER_FILE",
      "          -learn_corpus LINE_PAIRS_FILE",
      "          -export_links TOKEN_LINKS_FILE (the word correspondences learnt, as cesAlign token links)",
      "          -lexicon (yes|no) (a bilingual lexicon of the learnt correspondences beside the export)",
      "          -lexicon_source TOKEN_PATTERN (the words of FILE1 it lists, default=<> for all)",
      "          -lexicon_target TOKEN_PATTERN (the words of FILE2 it lists, default=<> for all)",
      "   or : brivel MEMORY.tmx LANG1-LANG2 [OPTIONS] (the texts and links of a translation memory)",
      "   or : brivel -merge OUTPUT_FOLDER FILE... (cesAlign files NAME.LANG1-LANG2.EXT merged, one per pair)",
      "   or : brivel -import_wordlist FILE [STORE] (a word list SOURCE<tab>TARGET into a word-pair lexicon store)",
  };
  for (const char* l : lignes) out.line(l);
}

}  // namespace brivel
