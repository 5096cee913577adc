/*
 * Reads plain text and tagged text from the current input and hands it on for recording, one block
 * or one sentence at a time. Both loops rely on lirejusqua, which gives nothing when its separator
 * is not found; the remaining text is then taken from etat.lu, which is emptied before the loop
 * ends. Plain blocks are cut into segments, while a tagged sentence becomes one segment whose
 * tokens come from its lines.
 */
#include <cassert>
#include <string>
#include <string_view>

#include "document/enregistrement.h"
#include "document/formes.h"
#include "foundation/log.h"
#include "foundation/tools.h"
#include "readers/lecture.h"

namespace brivel {

namespace {

bool blanc(std::string_view s) {
  return s.find_first_not_of(" \t\n") == std::string_view::npos;
}

void enregistrerBloc(EtatFondation& g, EtatLecture& etat, std::string_view bloc) {
  enregistrerlisteseg(g, etat, bloc_listeSegment(etat, bloc));
}

// Records one tagged sentence given as its lines.
void enregistrerPhraseTtg(EtatFondation& g, EtatLecture& etat, std::string_view phrase) {
  listetoken tokens = listettgtoken_listetoken(etat, split(phrase, '\n'));
  // The increment stands outside the assert, because a build with NDEBUG removes the assert's
  // expression and the sentence would go uncounted.
  [[maybe_unused]] bool compte = incnbs(etat);
  assert(compte && "nbs is set before a document is read");
  std::string id = calcidseg(etat, "");
  enregistrerlistetoken(g, etat, std::move(tokens), "", id, {});
}

}  // namespace

void liretxt(EtatFondation& g, EtatLecture& etat) {
  if (!etat.paramsegmentation) return;
  const std::string separateur = etat.paramsegmentation->separepara();
  if (separateur.empty()) {
    // An empty separator matches everywhere without consuming anything.
    writeLog(g, "Lecture impossible : le separateur de blocs (separepara) est vide.");
    return;
  }
  for (std::uint32_t n = 0;; ++n) {
    writeLog(g, "Lecture du bloc No " + std::to_string(n));
    std::optional<std::string> bloc = lirejusqua(g, etat, separateur);
    if (!bloc) {
      // The last block, which no separator closes.
      if (etat.lu && !blanc(*etat.lu)) enregistrerBloc(g, etat, *etat.lu);
      etat.lu.reset();
      return;
    }
    enregistrerBloc(g, etat, *bloc);
    if (finentree(g, etat)) return;
  }
}

void lirettg(EtatFondation& g, EtatLecture& etat) {
  // The match stops inside the sentence's last line, so the lemma is read separately up to the
  // line break and the line put together again: "." + "\tSENT\t" + "." restores its three fields.
  static constexpr std::string_view kFinPhrase = "\tSENT\t";
  for (std::uint32_t n = 0;; ++n) {
    writeLog(g, "Lecture de la phrase No " + std::to_string(n));
    std::optional<std::string> debut = lirejusqua(g, etat, kFinPhrase);
    if (!debut) {
      // Lines after the last sentence end make a last sentence.
      if (etat.lu && !blanc(*etat.lu)) {
        std::string reste = std::move(*etat.lu);
        while (!reste.empty() && reste.back() == '\n') reste.pop_back();
        enregistrerPhraseTtg(g, etat, reste);
      }
      etat.lu.reset();
      return;
    }
    std::optional<std::string> lemme = lirejusqua(g, etat, "\n");
    if (!lemme) {
      // The file ends without a line break, so what is left is the lemma.
      lemme = etat.lu.value_or("");
      etat.lu.reset();
    }
    enregistrerPhraseTtg(g, etat, *debut + std::string(kFinPhrase) + *lemme);
    if (finentree(g, etat)) return;
  }
}

listetoken listettgtoken_listetoken(EtatEntree& etat, const listechaine& lignes) {
  listetoken tokens;
  tokens.reserve(lignes.size());
  for (const std::string& ligne : lignes) {
    [[maybe_unused]] bool compte = incnbocc(etat);
    assert(compte && "nbocc is set before a document is read");
    std::string id = calcidtok(etat, "");
    // The count and the id come before this test, so a line without exactly three fields uses up
    // an occurrence number but gives no token.
    listechaine champs = split(ligne, '\t');
    if (champs.size() != 3) continue;
    CtagMsd cm = ctagmsd(champs[1]);
    Token t;
    t.append("orth", champs[0]);
    t.append("id", id);
    t.append("base", champs[2]);
    t.append("ctag", cm.ctag);
    t.append("msd", cm.msd);
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// VER:pres gives ctag VER and msd pres. With no colon, or with two or more, the whole tag becomes
// the ctag and msd stays empty.
CtagMsd ctagmsd(std::string_view tag) {
  listechaine pieces = split(tag, ':');
  if (pieces.size() == 2) return {std::move(pieces[0]), std::move(pieces[1])};
  return {std::string(tag), {}};
}

}  // namespace brivel
