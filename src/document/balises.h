#pragma once

// Reading the attributes of a tag, shared by every markup reader and by the
// readers of alignment files.

#include <string>
#include <string_view>

namespace brivel {

// The value of the attribute `nom` in the attribute text of a tag: the text
// between the first two double quotes after the first occurrence of
// nom + "=" (names compared without regard to ASCII case; the occurrence may
// end a longer name, so "id" also finds xml:id="..."). Single quotes are not
// quotes here, and no blank may stand before "=". The empty string when the
// name is absent or fewer than two double quotes follow it.
std::string attribut_valeur(std::string_view attributs, std::string_view nom);

}  // namespace brivel
