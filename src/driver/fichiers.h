#pragma once

// The input files of the two texts: FILE1 and FILE2 may be name patterns
// matching several files each, paired by their common NAME (the file name
// less its last two extensions), the k-th file of text 1 with the k-th file
// of text 2.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/listtypes.h"

namespace brivel {

struct ListesFichiers {
  listechaine texte1;
  listechaine texte2;
  friend bool operator==(const ListesFichiers&, const ListesFichiers&) = default;
};

// The file name less its last two extensions: "bovary.en.txt" gives
// "bovary", a name with one extension loses that one only.
std::string prefixe(std::string_view nom);

// The first name of `noms2` with the same prefix as `nom` (exact comparison)
// that `pris` does not mark as taken; its position in noms2.
[[nodiscard]] std::optional<std::size_t> trouvecorresp(std::string_view nom, const listechaine& noms2,
                                                        const std::vector<bool>& pris);

// A pairing and the names it left without a partner, each in the order of
// its list.
struct Appariement {
  ListesFichiers paires;
  listechaine seuls1;
  listechaine seuls2;
};

// Pairing by prefix: each name of noms1, in order, with the first untaken
// name of noms2 of the same prefix; names without a partner are left out.
// A file of text 2 is paired at most once, so that no text holds a file twice.
Appariement apparierParPrefixe(const listechaine& noms1, const listechaine& noms2);
ListesFichiers selectfiles2(const listechaine& noms1, const listechaine& noms2);
// One name on each side is taken as it stands, whatever the names; otherwise
// the pairing by prefix.
Appariement apparier(const listechaine& noms1, const listechaine& noms2);
ListesFichiers selectfiles(const listechaine& noms1, const listechaine& noms2);

// The folder put in front of each name, without adding a separator.
listechaine concatpath(std::string_view dossier, const listechaine& noms);

// The paired input files of two patterns: the regular files matching each
// pattern, listed by name, paired by selectfiles, each given the folder part
// of its pattern exactly as written. Two empty lists when nothing pairs.
ListesFichiers calcListesFichiers(std::string_view motif1, std::string_view motif2);
// The same pairing with the files it left out, named as the pairs are.
Appariement apparierFichiers(std::string_view motif1, std::string_view motif2);

}  // namespace brivel
