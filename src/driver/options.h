#pragma once

// The command line of one run: FILE1, FILE2 and the options with
// their defaults, the name parts of the two file names, the checks of the
// named files, the settings echo and the usage text.
//
// Everything here prints to the writers it is given, the screen for the
// echo and the usage and standard error for warnings and refusals; nothing
// goes to the log.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/fichiers.h"
#include "driver/run.h"
#include "foundation/platform.h"

namespace brivel {

// ---------------------------------------------------------------------------
// Tokens of an argument string. On Linux the shell has split the command line
// already and the run takes argv[1..] as its token list; these two remain for
// argument strings read as one text (blanks separate, no quoting).

struct FrontTok {
  std::string token;
  std::string rest;
  friend bool operator==(const FrontTok&, const FrontTok&) = default;
};

// The first token of s (leading blanks skipped, up to the next blank) and the
// text after the one blank that ends it. Without a further blank the token is
// the whole remainder and the rest is "".
FrontTok fronttok(std::string_view s);

// Every token of s, in order: "" gives none; a remainder of blanks only gives
// one last, empty token.
std::vector<std::string> listeparam(std::string_view s);

// The value of option `nom`: the token after its first occurrence, or
// `defaut` when the option is absent or its first occurrence is the last
// token. Values are taken as they stand, even when they look like options.
std::string lireparam(std::string_view defaut, std::string_view nom, const std::vector<std::string>& liste);

// ---------------------------------------------------------------------------
// Name parts NAME.LANG.EXT of a file name. Both '\' and '/' separate folders;
// NAME keeps the folders.

struct PartiesNom {
  std::string nom;
  std::string langue;
  std::string ext;
  bool langueParDefaut = false;  // no language part: langue is the number
  friend bool operator==(const PartiesNom&, const PartiesNom&) = default;
};

// The extension of a name without its dot, or nullopt when it has none: the
// part after the last dot, provided that dot is in the last path element and
// does not directly follow another dot.
std::optional<std::string> extensionDe(std::string_view nom);

// The parts of `fichier`; `numero` ("1" or "2") stands in for a missing
// language part. Fails when the name has no extension at all.
[[nodiscard]] std::optional<PartiesNom> filenameprefixesuffixe(std::string_view fichier, std::string_view numero);

// "UTF-8", "UTF-16" or "ISO-Latin-1" for the names a user may type for them,
// case not counting: utf-8 and utf8; utf-16, utf16, utf-16le and utf16le
// (UTF-16 is read little-endian unless a byte-order mark says otherwise);
// iso-latin-1, iso-8859-1, iso8859-1, iso_8859-1, latin-1, latin1 and l1.
// Nothing for any other name: a text is never read, nor an export written, in
// an encoding other than the one asked for.
[[nodiscard]] std::optional<std::string> normalizecodage(std::string_view codage);

// ---------------------------------------------------------------------------
// The options. Every option takes one value, written after it as the next
// argument ("-name VALUE"); what the value may be is the option's kind. A
// new option is one more row of the table (optionsLigneCommande) and one
// lookup in lireLigneCommande.

enum class SorteValeur : unsigned char {
  texte,         // any text: a file, folder or element name
  ouiNon,        // "yes" or "no", exactly
  entier,        // a decimal integer (a leading "-" allowed)
  parmi,         // one of the values listed, exactly
  codage,        // an input encoding, by a name normalizecodage knows
  codageExport,  // UTF-8 or ISO-Latin-1, by a name normalizecodage knows
  fichierEcrit,  // a file the run writes: a name, not a folder
};

struct DefinitionOption {
  std::string_view nom;  // with its dash: "-export_format"
  SorteValeur sorte;
  std::string_view valeurs;  // parmi: the accepted values, joined by '|'
};

// The options in the order in which the command line is read.
std::span<const DefinitionOption> optionsLigneCommande();
// The row of an option name, or nullptr.
const DefinitionOption* definitionOption(std::string_view nom);

// The formats a text is read in: the values of -format1 and -format2, and
// the extensions that stand for them.
inline constexpr std::string_view kFormatsLus = "txt|ces|html|dat|ttg|txs|xip|xml";
// Text 1 may also be a translation memory, which holds both texts and their
// links: FILE2 then names the two languages (LANG1-LANG2).
inline constexpr std::string_view kFormatsLus1 = "txt|ces|html|dat|ttg|txs|xip|xml|tmx";
inline constexpr std::string_view kFormatMemoire = "tmx";

// The two language codes of "LANG1-LANG2" (letters only, two different
// codes), which stands for FILE2 when FILE1 is a translation memory.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> paireDeLangues(std::string_view s);
// The export formats: the values of -export_format.
inline constexpr std::string_view kFormatsExport = "cesalign|html|tmx|full_tmx|txt|txt12|txt_corr|corresp";

// Whether the arguments ask for the usage text: -h, -help or --help in the
// place of FILE1, of FILE2 or of an option.
[[nodiscard]] bool demandeUsage(const std::vector<std::string>& tokens);

// Checks the arguments before anything is opened or read: every option name
// and value, an option given twice, the format a file's extension stands
// for when no -format option names one, an anchor file without its format.
// The line that refuses them (for standard error, without the program's
// name), or nothing when they are sound. Files and their existence are
// checked later, by lireLigneCommande.
[[nodiscard]] std::optional<std::string> refusLigneCommande(const std::vector<std::string>& tokens);

// ---------------------------------------------------------------------------
// Settings of one run.

struct Reglages {
  std::string file1;
  std::string file2;
  PartiesNom parties1;
  PartiesNom parties2;
  std::string brivelDir;
  std::string paramFile;
  std::string verbose;
  std::string format1;
  std::string format2;
  std::string encoding1;  // normalised; "UTF-8" when not given
  std::string encoding2;  // normalised; "UTF-8" when not given
  // -encoding1 or -encoding2 was given: without it, a byte-order mark at the
  // start of a file decides its encoding (UTF-8 when there is none).
  bool encoding1Donne = false;
  bool encoding2Donne = false;
  std::string anchorPointsFile;
  std::string anchorPointsFormat;
  std::string prealTag;
  std::string containerTag;
  std::string idAttr;
  std::string segmentationTag;
  std::string tokenizationTag;
  std::string internalSegmentation;
  std::string exportFormat;
  std::string exportFile;  // the export of a run that writes one
  // The files that FILE1 and FILE2 pair, in pairing order.
  ListesFichiers paires;
  // When FILE1 and FILE2 pair several files and -export_file is not given:
  // the export of each pair, NAME.LANG1-LANG2.FORMAT after the pair's file of
  // text 1, in pairing order. Empty otherwise (the run writes exportFile).
  std::vector<std::string> exportsParPaire;
  std::string exportEncoding;  // normalised, UTF-8 or ISO-Latin-1
  std::string saveDat;
  // -cognate_prealign: "yes" runs the cognate-density pre-alignment between
  // the anchors and the alignment.
  std::string cognatePrealign;
  // -apriori_count: the file the a-priori anchor count is appended to; empty
  // for none.
  std::string aprioriCount;
  // FILE1 is a translation memory (-format1 tmx): it gives both texts and
  // their links, and FILE2 their languages, LANG1-LANG2.
  bool memoire = false;
  // -export_per_document yes: one alignment per document of text 1 instead
  // of the export (or of the export of each pair).
  bool exportParDocument = false;
  // The format of the segmented documents written beside the export, whole
  // or per document ("" for none).
  std::string exportDocuments;
  // -yes yes: every question of the run is answered yes.
  bool ouiATout = false;
  // The reference alignment the run's alignment is scored against (none:
  // no evaluation), a cesAlign file ("ces") or an alignment store ("dat").
  std::string referenceFile;
  std::string referenceFormat;
  // -learn yes: learn word correspondences from the run's alignment;
  // -learn_corpus: from a file of line pairs; -corresp_file: the parameter
  // store they go to (else the alignment parameter ParamCorr).
  std::string learn;
  std::string correspFile;
  std::string learnCorpus;
  // -export_links: the cesAlign file of the token links, the word
  // correspondences the learning found in the run's alignment ("" for none).
  std::string exportLinks;
  // -lexicon yes: a bilingual lexicon of the learnt correspondences beside
  // the export; -lexicon_source / -lexicon_target: the token patterns its
  // words of text 1 / text 2 must match ("<>" for none).
  bool lexicon = false;
  std::string lexiconSource;
  std::string lexiconTarget;
  // container, segmentation element, id attribute, internal segmentation,
  // token element.
  std::vector<std::string> listeXml;
};

// The default alignment parameter file: dossierBrivel + "param/param.L1.L2.dat"
// when that file exists; otherwise the line saying it was not found is
// printed and the default is RepertoireBrivel + "param/param.default.dat".
// Fails only when the session has no RepertoireBrivel.
[[nodiscard]] std::optional<std::string> defaultparamfile(const Session& session, std::string_view dossierBrivel,
                                                          std::string_view langue1, std::string_view langue2,
                                                          platform::TextWriter& out);

// Whether at least one regular file matches the name (a plain name or a
// pattern); prints the abandon line on `err` (and an empty line on `out`)
// when none does.
[[nodiscard]] bool veriffile(std::string_view nom, platform::TextWriter& out, platform::TextWriter& err);
// The checks of the named files, in order; fails on the first problem after
// printing its line.
[[nodiscard]] bool veriffiles(std::string_view file1, std::string_view file2, std::string_view paramFile,
                              std::string_view anchorFile, platform::TextWriter& out, platform::TextWriter& err);

// Reads the token list argv[1..], which refusLigneCommande has passed, into
// the settings, in the fixed order of lookups: "Verification" goes to `out`,
// the warnings and the line of a failed check to `err`. The session value
// RepertoireBrivel is replaced by the -brivel_dir value (with a final '/'
// added when it lacks a separator). Fails when the set-up must stop (the
// caller then prints the usage text).
[[nodiscard]] std::optional<Reglages> lireLigneCommande(const std::vector<std::string>& tokens, Session& session,
                                                        platform::TextWriter& out, platform::TextWriter& err);

// The nine-line settings echo.
void ecrireReglages(const Reglages& r, platform::TextWriter& out);
// The usage text.
void ecrireUsage(platform::TextWriter& out);

}  // namespace brivel
