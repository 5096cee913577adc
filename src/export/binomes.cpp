// The record of one alignment link in each export format.

#include <string>

#include "document/cotes.h"
#include "document/stores.h"
#include "export/binomes.h"
#include "export/ecriture.h"
#include "export/sorties.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/unicode.h"

namespace brivel {

namespace {

// The values of one side of a link, in side order; a number the index does
// not hold is logged and left out.
struct ValeursCote {
  std::string ids;    // the segments' ids joined by one blank
  std::string texte;  // their texts joined by the join mark
};

ValeursCote valeurs(ContexteBinome& c, int k, const listeentier& cote, bool avecTexte) {
  const store::Store& seg = *(k == 1 ? c.seg1 : c.seg2);
  store::Index& num = *(k == 1 ? c.num1 : c.num2);
  ValeursCote v;
  if (avecTexte) v.texte = listeNumSeg_concatForme(c.g, seg, num, cote);
  v.ids = listeNumSeg_concatListeID(c.g, seg, num, cote);
  return v;
}

void ajouteEntier(std::string& out, std::size_t n) { out += std::to_string(n); }

// Converts a record built in UTF-8 and writes it to the file of the symbol.
void ecrire(ContexteBinome& c, std::string_view symbole, const std::string& converti) {
  ecrireLignes(c.g.io.writer(symbole), converti);
}

}  // namespace

std::optional<ContexteBinome> preparerBinomes(Globals& g, std::string_view format, std::string_view codage) {
  ContexteBinome c(g, formatExport(format), codage);
  if (!g.stores.isOpen(kDbSegment1) || !g.stores.isOpen(kDbSegment2) || !g.treesegnum1 || !g.treesegnum2)
    return std::nullopt;
  c.seg1 = &g.stores.get(kDbSegment1);
  c.seg2 = &g.stores.get(kDbSegment2);
  c.num1 = g.treesegnum1;
  c.num2 = g.treesegnum2;
  if (g.nbseg1) {
    c.nbseg1 = *g.nbseg1;
  } else if (auto r = c.seg1->first(kChaineNbSeg)) {
    c.nbseg1 = c.seg1->read<std::uint32_t>(*r);
  } else {
    return std::nullopt;
  }
  if (c.format == FormatExport::tmx || c.format == FormatExport::full_tmx) {
    c.l1 = codeLangue(g, 1);
    c.l2 = codeLangue(g, 2);
    if (c.l1.empty()) c.l1 = "und";
    if (c.l2.empty()) c.l2 = "und";
  }
  return c;
}

bool ecrireBinome(ContexteBinome& c, const listeentier& cote1, const listeentier& cote2) {
  // The two sentinel links stand for the ends of the texts: no record.
  if (cote1.size() == 1 && cote1[0] == 0 && cote2.size() == 1 && cote2[0] == 0) return true;
  if (cote1.size() == 1 && cote1[0] == c.nbseg1 + 1) return true;

  const FormatExport f = c.format;
  if (!formatAvecEnregistrements(f) || !codageExportConnu(c.codage)) return false;
  if (f == FormatExport::txt_corr || f == FormatExport::corresp) return ecrireBinomeCorresp(c, cote1, cote2);

  const bool avecTexte = f != FormatExport::cesalign;
  const ValeursCote v1 = valeurs(c, 1, cote1, avecTexte);
  const ValeursCote v2 = valeurs(c, 2, cote2, avecTexte);

  std::string& r = c.tampon;
  r.clear();
  switch (f) {
    case FormatExport::cesalign:
      r += "\t\t<link xtargets=\"";
      ajouteEchappe(r, v1.ids);
      r += " ; ";
      ajouteEchappe(r, v2.ids);
      r += "\" />\n";
      break;
    case FormatExport::txt:
      ajouteBrut(r, v1.texte);
      r += '\n';
      ajouteBrut(r, v2.texte);
      r += '\n';
      break;
    case FormatExport::txt12: {
      std::string l1 = "[", l2 = "[";
      ajouteBrut(l1, v1.ids);
      l1 += "]\t";
      ajouteBrut(l1, v1.texte);
      l1 += '\n';
      ajouteBrut(l2, v2.ids);
      l2 += "]\t";
      ajouteBrut(l2, v2.texte);
      l2 += '\n';
      r = l1 + l2 + "\n";
      auto s = versCodageExport(c.codage, r);
      auto s1 = versCodageExport(c.codage, l1);
      auto s2 = versCodageExport(c.codage, l2);
      if (!s || !s1 || !s2) return false;
      ecrire(c, kSymboleSortie, *s);
      ecrire(c, kSymboleTexte1, *s1);
      ecrire(c, kSymboleTexte2, *s2);
      return true;
    }
    case FormatExport::html: {
      const std::string id1 = makeids(*c.seg1, *c.num1, cote1, "s_");
      const std::string id2 = makeids(*c.seg2, *c.num2, cote2, "t_");
      r += "<tr>\n<td><span class=\"num\">[";
      ajouteEchappe(r, v1.ids);
      r += "]&nbsp;&nbsp;</span><span class=\"source\" id=\"";
      ajouteEchappe(r, id1);
      r += "\">";
      ajouteEchappe(r, v1.texte);
      r += "</span></td>\n<td><span class=\"num\">[";
      ajouteEchappe(r, v2.ids);
      r += "]&nbsp;&nbsp;</span><span class=\"target\" id=\"";
      ajouteEchappe(r, id2);
      r += "\">";
      ajouteEchappe(r, v2.texte);
      r += "</span></td>\n</tr>\n";
      break;
    }
    case FormatExport::tmx:
      r += "\t<tu>\n\t\t<tuv xml:lang=\"";
      ajouteEchappe(r, c.l1);
      r += "\">\n\t\t\t<seg>";
      ajouteEchappe(r, v1.texte);
      r += "</seg>\n\t\t</tuv>\n\t\t<tuv xml:lang=\"";
      ajouteEchappe(r, c.l2);
      r += "\">\n\t\t\t<seg>";
      ajouteEchappe(r, v2.texte);
      r += "</seg>\n\t\t</tuv>\n\t</tu>\n";
      break;
    case FormatExport::full_tmx:
      r += "\t<tu tuid=\"";
      ajouteEchappe(r, v1.ids);
      r += ';';
      ajouteEchappe(r, v2.ids);
      r += "\" datatype=\"Text\">\n";
      for (int k = 1; k <= 2; ++k) {
        const ValeursCote& v = k == 1 ? v1 : v2;
        r += "\t\t<tuv xml:lang=\"";
        ajouteEchappe(r, k == 1 ? c.l1 : c.l2);
        r += "\">\n\t\t\t<prop type=\"x-ids\">";
        ajouteEchappe(r, v.ids);
        r += "</prop><prop type=\"x-nbSent\">";
        ajouteEntier(r, (k == 1 ? cote1 : cote2).size());
        r += "</prop>\n\t\t\t<seg>";
        ajouteEchappe(r, v.texte);
        r += "</seg>\n\t\t</tuv>\n";
      }
      r += "\t</tu>\n";
      break;
    default:
      return false;
  }
  if (c.codage == kUTF8) {
    ecrire(c, kSymboleSortie, r);
    return true;
  }
  auto converti = versCodageExport(c.codage, r);
  if (!converti) return false;
  ecrire(c, kSymboleSortie, *converti);
  return true;
}

bool exporterBinome(Globals& g, const listeentier& cote1, const listeentier& cote2, std::string_view format,
                    std::string_view codage) {
  auto c = preparerBinomes(g, format, codage);
  if (!c) return false;
  return ecrireBinome(*c, cote1, cote2);
}

std::string makeids(const store::Store& seg, store::Index& numIndex, const listeentier& cote,
                    std::string_view prefixe) {
  if (cote.empty()) return "";
  auto r = chercheSegmentNum(numIndex, cote[0]);
  if (!r) return "";
  // Only the id is decoded.
  using Codec = store::RecordCodec<cellsegment>;
  store::TermReader lecteur(seg.encoded(*r));
  lecteur.beginCompound(Codec::name, Codec::arity);
  return std::string(prefixe) + lecteur.str();
}

}  // namespace brivel
