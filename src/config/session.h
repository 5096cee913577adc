#pragma once

// The defaults store "default.dat" of the working folder and the session
// values (`session`: key, value pairs) loaded from it at start-up.

#include <functional>
#include <string>
#include <string_view>

#include "foundation/etat.h"
#include "foundation/store.h"

namespace brivel {

inline constexpr std::string_view fichierDefault = "default.dat";
inline constexpr std::string_view fichierDefaultSauvegarde = "default.dat.bak";

// The built-in value that "default.dat" receives for a key, "" for a key
// without one.
std::string valeurDefautIntegree(std::string_view cle);

// Loads the 24 session keys from "default.dat", creating the file first when
// it is missing. A damaged or foreign file is logged, kept as
// "default.dat.bak" and rewritten with the built-in values, which are loaded.
// Succeeds in every case; errors while writing the file propagate.
[[nodiscard]] bool chargerdefault(EtatFondation& g);

// Writes "default.dat" with the 22 built-in chains (replacing any file).
void creerdefault(EtatFondation& g);

// Loads one key from an open store into the session: its first record, or ""
// when the store has no such chain. Gives the value stored.
std::string chargerchampsession(EtatFondation& g, store::Store& s, std::string_view cle);

// The oldest session value of the key, "" when it has none.
std::string lireChampSession(const EtatFondation& g, std::string_view cle);
// The oldest session value of the key, defaut when it has none.
std::string lireChampSession_1(const EtatFondation& g, std::string_view defaut, std::string_view cle);

// Replaces the oldest value of a key that has one (the new value goes last);
// a key without a session value is left without one.
void replaceSession(EtatFondation& g, std::string_view cle, std::string_view valeur);

// Saves the oldest session value of the key into the open store selector
// (first record replaced, or a new chain); nothing when the key has none.
void sauverChampSession(EtatFondation& g, std::string_view selecteur, std::string_view cle);

// Saves 21 keys into "default.dat" / 13 keys into the open session store
// `dbsession` (left open).
void sauverDefault(EtatFondation& g);
void sauverSession(EtatFondation& g);

// The session reset: empties the session values, the run prefix and the
// open-store registry, closes the session store and drops the normal table's
// memory image. `viderLeReste` empties what the stages above own with them
// (the token-pattern automaton, the work stores of the two texts), once the
// prefix is gone and before the session store is closed.
void viderSession(EtatFondation& g, const std::function<void()>& viderLeReste);

// The folder when it is usable as a working folder (an existing folder we
// may write into), else ".".
std::string verifierRepParDefaut(std::string_view dossier);

}  // namespace brivel
