// The record of one alignment link in each export format.

#include <string>

#include "document/cotes.h"
#include "document/stores.h"
#include "export/binomes.h"
#include "export/ecriture.h"
#include "export/formats.h"
#include "export/sorties.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

// The values of one side of a link, in side order; a number the index does
// not hold is logged and left out.
struct ValeursCote {
  // With segments 4 and 5 whose ids are a4 and a5, this holds "a4 a5".
  std::string ids;    // the segments' ids joined by one blank
  std::string texte;  // their texts joined by the join mark
};

// k chooses the text: 1 takes the first text's store and index, any other value the second's.
// Without avecTexte the texts are not looked up and texte stays empty, which suits a format that
// writes ids alone.
ValeursCote valeurs(ContexteBinome& c, int k, const listeentier& cote, bool avecTexte) {
  const store::Store& seg = *(k == 1 ? c.seg1 : c.seg2);
  store::Index& num = *(k == 1 ? c.num1 : c.num2);
  ValeursCote v;
  if (avecTexte) v.texte = listeNumSeg_concatForme(c.g, seg, num, cote);
  v.ids = listeNumSeg_concatListeID(c.g, seg, num, cote);
  return v;
}

void ajouteEntier(std::string& out, std::size_t n) { out += std::to_string(n); }

// Both sides of a link, read before anything of its record is built.
struct Cotes {
  ValeursCote v1, v2;
};
// Text 1 is read before text 2, so messages about missing segments come out in that order.
Cotes lireCotes(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2, bool avecTexte) {
  Cotes v;
  v.v1 = valeurs(c, 1, cote1, avecTexte);
  v.v2 = valeurs(c, 2, cote2, avecTexte);
  return v;
}

}  // namespace

// Builds the context that the record writers share. It keeps plain pointers to the segment stores,
// their number indexes and the output files, so all of these must outlive it. Gives nothing when a
// segment store is closed, a number index is unset or the segment count of text 1 cannot be found.
// texte1 and texte2 may be null except for the format that writes three files.
std::optional<ContexteBinome> preparerBinomes(EtatFondation& g, const Textes& textes, const EtatExport& etat,
                                              std::string_view format, std::string_view codage, FichierExport& sortie,
                                              FichierExport* texte1, FichierExport* texte2) {
  ContexteBinome c(g, etat, formatAlignement(format), codage, sortie);
  c.texte1 = texte1;
  c.texte2 = texte2;
  if (!g.stores.isOpen(kDbSegment1) || !g.stores.isOpen(kDbSegment2) || !textes[0].treesegnum ||
      !textes[1].treesegnum)
    return std::nullopt;
  c.seg1 = &g.stores.get(kDbSegment1);
  c.seg2 = &g.stores.get(kDbSegment2);
  c.num1 = textes[0].treesegnum;
  c.num2 = textes[1].treesegnum;
  // The published count is preferred; the one stored in the segment store serves when the state
  // has none. Only text 1 needs it, since ecrireBinome recognises the closing link by its first
  // side.
  if (textes[0].nbseg) {
    c.nbseg1 = *textes[0].nbseg;
  } else if (auto r = c.seg1->first(kChaineNbSeg)) {
    c.nbseg1 = c.seg1->read<std::uint32_t>(*r);
  } else {
    return std::nullopt;
  }
  // Only the two TMX formats write language codes. An unknown language becomes "und", the standard
  // code for undetermined, so xml:lang is not left empty.
  if (c.def->format == FormatExport::tmx || c.def->format == FormatExport::full_tmx) {
    c.l1 = codeLangue(g, 1);
    c.l2 = codeLangue(g, 2);
    if (c.l1.empty()) c.l1 = "und";
    if (c.l2.empty()) c.l2 = "und";
  }
  return c;
}

// Returns true for a sentinel link as well, so a caller walking the whole chain does not take a
// skipped link for a failure. The sentinel tests come before the format and encoding checks, which
// therefore apply to real links only.
bool ecrireBinome(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  // The two sentinel links stand for the ends of the texts: no record.
  if (cote1.size() == 1 && cote1[0] == 0 && cote2.size() == 1 && cote2[0] == 0) return true;
  // With 120 segments in text 1, a first side of just 121 marks the closing link.
  if (cote1.size() == 1 && cote1[0] == c.nbseg1 + 1) return true;
  // A format without a record writer, or an unknown encoding, is refused before any store is read.
  if (!c.def->enregistrement || !codageExportConnu(c.codage)) return false;
  return c.def->enregistrement(c, cote1, cote2);
}

// Writes ids only, so no text is fetched. Sides "s1 s2" and "t1" give the xtargets value "s1 s2 ;
// t1".
bool enregistrementCesalign(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, false);
  std::string& r = c.tampon;
  r.clear();
  r += "\t\t<link xtargets=\"";
  ajouteEchappe(r, v.v1.ids);
  r += " ; ";
  ajouteEchappe(r, v.v2.ids);
  r += "\" />\n";
  return c.sortie->ecrireConverti(r, c.codage);
}

// Both newlines are added whatever the sides hold, so a side with empty text still takes up its
// line and the two sides keep their places.
bool enregistrementTxt(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, true);
  std::string& r = c.tampon;
  r.clear();
  ajouteBrut(r, v.v1.texte);
  r += '\n';
  ajouteBrut(r, v.v2.texte);
  r += '\n';
  return c.sortie->ecrireConverti(r, c.codage);
}

// Builds one bracketed line per side, such as "[s1]", a tab and the text. The export file receives
// both lines and a blank one; each side file receives its own line alone.
bool enregistrementTxt12(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, true);
  std::string l1 = "[", l2 = "[";
  ajouteBrut(l1, v.v1.ids);
  l1 += "]\t";
  ajouteBrut(l1, v.v1.texte);
  l1 += '\n';
  ajouteBrut(l2, v.v2.ids);
  l2 += "]\t";
  ajouteBrut(l2, v.v2.texte);
  l2 += '\n';
  const std::string r = l1 + l2 + "\n";
  // All three converted before any is written: a record is whole or absent.
  // The export file holds both lines: it tells the characters that the
  // encoding lacks.
  auto s = c.sortie->convertir(r, c.codage);
  auto s1 = versCodageExport(c.codage, l1);
  auto s2 = versCodageExport(c.codage, l2);
  // A missing side file is refused here too, before the first write.
  if (!s || !s1 || !s2 || !c.texte1 || !c.texte2) return false;
  c.sortie->ecrire(*s);
  c.texte1->ecrire(*s1);
  c.texte2->ecrire(*s2);
  return true;
}

// The visible number lists every id found on the side, while the id attribute comes from its first
// segment alone. The prefixes s_ and t_ keep the two columns apart when both texts use the same
// ids, as ids must be unique in a page.
bool enregistrementHtml(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, true);
  const std::string id1 = makeids(*c.seg1, *c.num1, cote1, "s_");
  const std::string id2 = makeids(*c.seg2, *c.num2, cote2, "t_");
  std::string& r = c.tampon;
  r.clear();
  r += "<tr>\n<td><span class=\"num\">[";
  ajouteEchappe(r, v.v1.ids);
  r += "]&nbsp;&nbsp;</span><span class=\"source\" id=\"";
  ajouteEchappe(r, id1);
  r += "\">";
  ajouteEchappe(r, v.v1.texte);
  r += "</span></td>\n<td><span class=\"num\">[";
  ajouteEchappe(r, v.v2.ids);
  r += "]&nbsp;&nbsp;</span><span class=\"target\" id=\"";
  ajouteEchappe(r, id2);
  r += "\">";
  ajouteEchappe(r, v.v2.texte);
  r += "</span></td>\n</tr>\n";
  return c.sortie->ecrireConverti(r, c.codage);
}

// Relies on the language codes that preparerBinomes fills in for this format. Segment ids are read
// but not written.
bool enregistrementTmx(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, true);
  std::string& r = c.tampon;
  r.clear();
  r += "\t<tu>\n\t\t<tuv xml:lang=\"";
  ajouteEchappe(r, c.l1);
  r += "\">\n\t\t\t<seg>";
  ajouteEchappe(r, v.v1.texte);
  r += "</seg>\n\t\t</tuv>\n\t\t<tuv xml:lang=\"";
  ajouteEchappe(r, c.l2);
  r += "\">\n\t\t\t<seg>";
  ajouteEchappe(r, v.v2.texte);
  r += "</seg>\n\t\t</tuv>\n\t</tu>\n";
  return c.sortie->ecrireConverti(r, c.codage);
}

bool enregistrementFullTmx(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  const Cotes v = lireCotes(c, cote1, cote2, true);
  std::string& r = c.tampon;
  r.clear();
  // The unit's identifier joins both sides with a semicolon: "s1 s2" and "t1" give "s1 s2;t1".
  r += "\t<tu tuid=\"";
  ajouteEchappe(r, v.v1.ids);
  r += ';';
  ajouteEchappe(r, v.v2.ids);
  r += "\" datatype=\"Text\">\n";
  for (int k = 1; k <= 2; ++k) {
    const ValeursCote& cote = k == 1 ? v.v1 : v.v2;
    r += "\t\t<tuv xml:lang=\"";
    ajouteEchappe(r, k == 1 ? c.l1 : c.l2);
    r += "\">\n\t\t\t<prop type=\"x-ids\">";
    ajouteEchappe(r, cote.ids);
    r += "</prop><prop type=\"x-nbSent\">";
    // Counts the numbers of the link itself, not the ids that were found for them.
    ajouteEntier(r, (k == 1 ? cote1 : cote2).size());
    r += "</prop>\n\t\t\t<seg>";
    ajouteEchappe(r, cote.texte);
    r += "</seg>\n\t\t</tuv>\n";
  }
  r += "\t</tu>\n";
  return c.sortie->ecrireConverti(r, c.codage);
}

// Prepares a fresh context for a single link. To write many links, call preparerBinomes once and
// ecrireBinome for each.
bool exporterBinome(EtatFondation& g, const Textes& textes, const EtatExport& etat, FichierExport& sortie,
                    FichierExport* texte1, FichierExport* texte2, const listeentier& cote1, const listeentier& cote2,
                    std::string_view format, std::string_view codage) {
  auto c = preparerBinomes(g, textes, etat, format, codage, sortie, texte1, texte2);
  if (!c) return false;
  return ecrireBinome(*c, cote1, cote2);
}

// Prefixes the id of the side's first segment: "s_" and "a4" give "s_a4". An empty side, or a
// first number the index lacks, gives an empty string without the prefix.
std::string makeids(const store::Store& seg, store::Index& numIndex, const listeentier& cote,
                    std::string_view prefixe) {
  if (cote.empty()) return "";
  auto r = chercheSegmentNum(numIndex, cote[0]);
  if (!r) return "";
  // Only the id is decoded.
  using Codec = store::RecordCodec<cellsegment>;
  store::TermReader lecteur(seg.encoded(*r));
  lecteur.beginCompound(Codec::name, Codec::arity);
  // The id is the first field of the record, so it can be read without skipping anything.
  return std::string(prefixe) + lecteur.str();
}

}  // namespace brivel
