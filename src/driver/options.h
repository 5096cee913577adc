#pragma once

// The command line of one run: FILE1, FILE2 and the nineteen options with
// their defaults, the name parts of the two file names, the checks of the
// named files, the settings echo and the usage text.
//
// Everything here prints to the writer it is given (the current output, the
// screen in a run) and nothing goes to the log.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/globals.h"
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

// "UTF-8", "UTF-16" or "ISO-Latin-1" for the names a user may type (case
// does not count); any other text, "" included, gives "UTF-8".
std::string normalizecodage(std::string_view codage);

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
  std::string encoding1;  // normalised
  std::string encoding2;  // normalised
  std::string anchorPointsFile;
  std::string anchorPointsFormat;
  std::string prealTag;
  std::string containerTag;
  std::string idAttr;
  std::string segmentationTag;
  std::string tokenizationTag;
  std::string internalSegmentation;
  std::string exportFormat;
  std::string exportFile;
  std::string exportEncoding;  // normalised, UTF-8 or ISO-Latin-1
  std::string saveDat;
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
// pattern); prints the abandon line when none does.
[[nodiscard]] bool veriffile(std::string_view nom, platform::TextWriter& out);
// The checks of the named files, in order; fails on the first problem after
// printing its line.
[[nodiscard]] bool veriffiles(std::string_view file1, std::string_view file2, std::string_view paramFile,
                              std::string_view anchorFile, platform::TextWriter& out);

// Reads the token list argv[1..] into the settings, in the fixed order of
// lookups, printing the warnings, "Verification" and the check lines. The
// session value RepertoireBrivel is replaced by the -brivel_dir value (with a
// final '/' added when it lacks a separator). Fails when the set-up must stop
// (the caller then prints the usage text).
[[nodiscard]] std::optional<Reglages> lireLigneCommande(const std::vector<std::string>& tokens, Session& session,
                                                        platform::TextWriter& out);

// The nine-line settings echo.
void ecrireReglages(const Reglages& r, platform::TextWriter& out);
// The usage text.
void ecrireUsage(platform::TextWriter& out);

}  // namespace brivel
