#include "document/cotes.h"

#include <limits>

#include "document/stores.h"
#include "foundation/keys.h"
#include "foundation/listetoken.h"
#include "foundation/log.h"
#include "foundation/tools.h"

namespace brivel {

namespace {

using store::Ref;
using store::TermReader;
using CodecSegment = store::RecordCodec<cellsegment>;
using CodecType = store::RecordCodec<celltoken>;

// --- Reading records only as far as needed ------------------------------------------
//
// A segment record is s(Id, Num, CumulPos, Tokens, NbCar, Length, TokenRefs,
// Deps). Decoding its tokens dominates the cost of a full read, and most
// callers want only the id, the count and the references.

// Appends the text of the segment's encoded token list (what TexteDeTokens
// gives for the decoded list: without the spacing before its first form)
// without building the tokens.
void ajouteTexteTokens(TermReader& r, std::string& out) {
  TexteDeTokens texte(out, false);
  for (std::uint32_t n = r.beginList(); n > 0; --n) {
    // A token without an esp attribute takes one blank as its spacing, and one without orth an
    // empty form.
    std::string_view esp = " ", orth;
    bool aEsp = false, aOrth = false, premier = true, balise = false;
    for (std::uint32_t items = r.beginList(); items > 0; --items) {
      std::uint32_t a = r.beginList();
      if (a != 2) {
        // An item that is not a pair still has its strings read, because the reader must stand at
        // the next item afterwards. It also uses up the first place, so a tag pair after it does
        // not make the token a tag.
        for (; a > 0; --a) (void)r.strView();
        premier = false;
        continue;
      }
      std::string_view attr = r.strView();
      std::string_view v = r.strView();
      if (premier) balise = attr == "tag";
      premier = false;
      // The first esp and the first orth win: with orth "a" then orth "b" the form is "a". Both
      // names are compared without regard to case, unlike "tag" above.
      if (!aEsp && egalSansCasse(attr, "esp")) {
        esp = v;
        aEsp = true;
      } else if (!aOrth && egalSansCasse(attr, "orth")) {
        orth = v;
        aOrth = true;
      }
    }
    if (balise)
      texte.balise(esp);
    else
      texte.forme(esp, orth);
  }
}

// Bits to be combined with |. champId alone asks for the short read that ends after the number.
// champTokens wins over champTexte, as the token list is passed over once. Asking for references,
// tokens, text or dependencies requires the matching pointer, which is not tested.
enum Champ : unsigned {
  champId = 1,
  champNbCar = 2,
  champRefs = 4,
  champTokens = 8,
  champTexte = 16,
  champDeps = 32,
};

// The id is a view into the record, used before the store changes.
struct SegmentLu {
  std::string_view id;
  std::uint32_t num = 0;
  std::uint32_t nbCar = 0;
};

// Reads the fields asked for; references, tokens and dependencies are
// appended to the lists given, the text to *texte.
SegmentLu lireSegment(const store::Store& s, Ref ref, unsigned champs, listeref* refs = nullptr,
                      listetoken* tokens = nullptr, std::string* texte = nullptr, listedepend* deps = nullptr) {
  SegmentLu out;
  TermReader r(s.encoded(ref));
  r.beginCompound(CodecSegment::name, CodecSegment::arity);
  out.id = r.strView();
  out.num = r.u32();
  // Fields can only be reached in order, so stopping here is right just when nothing further is
  // wanted; nbCar then stays 0. Any other combination goes on at least as far as the character
  // count.
  if (champs == champId) return out;
  (void)r.u32();  // CumulPos
  if (champs & champTokens) {
    listetoken t = store::RecordCodec<listetoken>::read(r);
    tokens->insert(tokens->end(), std::make_move_iterator(t.begin()), std::make_move_iterator(t.end()));
  } else if (champs & champTexte) {
    ajouteTexteTokens(r, *texte);
  } else {
    r.skip();
  }
  out.nbCar = r.u32();
  if (!(champs & (champRefs | champDeps))) return out;
  (void)r.u32();  // Length
  if (champs & champRefs) {
    listeref l;
    r.array(l);
    refs->insert(refs->end(), l.begin(), l.end());
  } else {
    // Unwanted references are still stepped over, since the dependencies come after them.
    r.skip();
  }
  if (champs & champDeps) {
    listedepend d = store::RecordCodec<listedepend>::read(r);
    deps->insert(deps->end(), std::make_move_iterator(d.begin()), std::make_move_iterator(d.end()));
  }
  return out;
}

// The segments of a side, one number after another: a number that follows
// the previous one is taken by stepping the index cursor, checked against its
// key, and searched only when the step does not land on it. The first number
// of a side steps too when the cursor stands on the number before it: the
// sides of consecutive links follow one another, so a walk over the links in
// text order searches the index only where a side does not continue the one
// before.
class Parcours {
 public:
  explicit Parcours(store::Index& ix) : ix_(ix) {}
  std::optional<Ref> trouve(std::uint32_t n) {
    char tampon[8];
    const std::string_view cle = cleDe(n, tampon);
    std::optional<Ref> r;
    if (!suite_ && !premierFait_ && n > 0) {
      char avant[8];
      auto cur = ix_.current();
      if (cur && cur->first == cleDe(n - 1, avant)) {
        suite_ = true;
        dernier_ = n - 1;
      }
    }
    premierFait_ = true;
    if (suite_ && dernier_ != std::numeric_limits<std::uint32_t>::max() && n == dernier_ + 1) {
      r = ix_.next();
      if (r) {
        auto cur = ix_.current();
        if (!cur || cur->first != cle) r.reset();
      }
    }
    if (!r) r = ix_.search(cle);
    suite_ = r.has_value();
    dernier_ = n;
    return r;
  }

 private:
  // num_key(n, 8) in a buffer of the caller: taken for every segment of
  // every side, without making a string.
  static std::string_view cleDe(std::uint32_t n, char (&tampon)[8]) {
    for (int i = 7; i >= 0; --i, n /= 10) tampon[i] = static_cast<char>('0' + n % 10);
    return {tampon, sizeof tampon};
  }

  store::Index& ix_;
  bool suite_ = false;
  bool premierFait_ = false;
  std::uint32_t dernier_ = 0;
};

void logCleAbsente(EtatFondation& g, std::uint32_t n) {
  std::string m = "La cle ";
  m += num_key(n, 8);
  m += " n'a pas ete trouvee. Le format du fichier comporte des incoherences.";
  writeLog(g, m);
}

void logIdAbsent(EtatFondation& g, std::string_view reste) {
  std::string m = "Format ID incorrect ou ID non trouvee pour ";
  m += reste;
  writeLog(g, m);
}

// What a side reads of its text.
struct StoresTexte {
  const store::Store* seg = nullptr;
  store::Index* num = nullptr;
  store::Index* cle = nullptr;  // token key index (the join record)
};
std::optional<StoresTexte> texteDe(EtatFondation& g, const Textes& textes, std::uint8_t texte) {
  if (texte != 1 && texte != 2) return std::nullopt;
  const Texte& t = textes[texte - 1];
  // Only the number index is required here. The token key index may be null, which refJointure
  // tests when a join is wanted.
  if (!t.treesegnum) return std::nullopt;
  return StoresTexte{&g.stores.get(t.dbsegment), t.treesegnum, t.treetokkey};
}

// Looks the join mark up as a token key, so that it can stand in a list of references like an
// ordinary token. Gives nothing when the index is null or lacks that key.
std::optional<Ref> refJointure(const StoresTexte& t) {
  if (!t.cle) return std::nullopt;
  return t.cle->search(kJointure);
}

// The references (with the join reference between segments when joint is
// set) and, when wanted, the ids and the character count.
struct CoteLu {
  listeref refs;
  std::string ids;
  std::uint32_t nbCar = 0;
};
std::optional<CoteLu> lireCote(EtatFondation& g, const Textes& textes, const listeentier& cote, std::uint8_t texte,
                               bool joint, bool ids, bool blancFinal) {
  CoteLu out;
  // An empty side succeeds with empty results before the text is looked at, so it needs neither a
  // valid selector nor an open index.
  if (cote.empty()) return out;
  auto t = texteDe(g, textes, texte);
  if (!t) return std::nullopt;
  Ref jointure;
  // A single segment has nothing to join, so a missing join record fails only sides of two
  // segments or more.
  if (joint && cote.size() > 1) {
    auto j = refJointure(*t);
    if (!j) return std::nullopt;
    jointure = *j;
  }
  Parcours p(*t->num);
  unsigned champs = champRefs | champNbCar;
  for (std::size_t i = 0; i < cote.size(); ++i) {
    auto r = p.trouve(cote[i]);
    if (!r) return std::nullopt;
    // For two segments the list holds the references of the first, the join, then those of the
    // second. The join adds nothing to nbCar.
    if (i > 0 && joint) out.refs.push_back(jointure);
    SegmentLu s = lireSegment(*t->seg, *r, champs, &out.refs);
    out.nbCar += s.nbCar;
    if (ids) {
      // Ids "s1" and "s2" give "s1 s2" without blancFinal and "s1 s2 " with it.
      if (i > 0 && !blancFinal) out.ids += ' ';
      out.ids += s.id;
      if (blancFinal) out.ids += ' ';
    }
  }
  return out;
}

// The side as one string, missing segments logged and skipped.
template <class F>
std::string joindreJournalise(EtatFondation& g, store::Index& numIndex, const listeentier& cote,
                              std::string_view separateur, F&& ajoute) {
  std::string out;
  Parcours p(numIndex);
  for (std::size_t i = 0; i < cote.size(); ++i) {
    auto r = p.trouve(cote[i]);
    if (!r) {
      logCleAbsente(g, cote[i]);
      // A missing number adds neither text nor separator: with 5 missing from 4, 5, 6 the result
      // is the text of 4, one separator and the text of 6.
      continue;
    }
    ajoute(*r, out);
    if (i + 1 < cote.size()) out += separateur;
  }
  return out;
}

// A null separateur means plain concatenation. One missing number discards the tokens already
// gathered, whereas an empty list of numbers gives an empty token list and counts as success.
std::optional<listetoken> tokensJoints(const store::Store& seg, store::Index& numIndex, const listeentier& nums,
                                       const Token* separateur) {
  listetoken out;
  Parcours p(numIndex);
  for (std::size_t i = 0; i < nums.size(); ++i) {
    auto r = p.trouve(nums[i]);
    if (!r) return std::nullopt;
    if (i > 0 && separateur) out.push_back(*separateur);
    lireSegment(seg, *r, champTokens, nullptr, &out);
  }
  return out;
}

std::optional<std::uint32_t> numeroDeId(const store::Store& seg, store::Index& idIndex, std::string_view id) {
  auto r = chercheSegmentId(seg, idIndex, id);
  if (!r) return std::nullopt;
  // The short read is enough, because lireSegment sets the number before its early return.
  return lireSegment(seg, *r, champId).num;
}

// The form is the first field of a type record, so nothing behind it is decoded. The result is a
// view into the record, which the callers copy or measure at once.
std::string_view formeDuType(const store::Store& tok, Ref ref) {
  TermReader r(tok.encoded(ref));
  r.beginCompound(CodecType::name, CodecType::arity);
  return r.strView();
}

}  // namespace

// --- Sides through a text selector ---------------------------------------------------

std::optional<RefsIds> listeNumSeg_listeRefTok(EtatFondation& g, const Textes& textes, const listeentier& cote,
                                               std::uint8_t texte) {
  auto c = lireCote(g, textes, cote, texte, /*joint=*/true, /*ids=*/true, /*blancFinal=*/false);
  if (!c) return std::nullopt;
  return RefsIds{std::move(c->refs), std::move(c->ids)};
}

// Takes the same path as listeNumSeg_listeRefTok but without join references, so the token key
// index is not consulted, and with a blank after the last id too.
std::optional<RefsIds> listeNumSeg_listeRefTok2(EtatFondation& g, const Textes& textes, const listeentier& cote,
                                                std::uint8_t texte) {
  auto c = lireCote(g, textes, cote, texte, /*joint=*/false, /*ids=*/true, /*blancFinal=*/true);
  if (!c) return std::nullopt;
  return RefsIds{std::move(c->refs), std::move(c->ids)};
}

std::optional<RefsNbCar> listeNumSeg_listeRefTokNbCar(EtatFondation& g, const Textes& textes, const listeentier& cote,
                                                      std::uint8_t texte) {
  auto c = lireCote(g, textes, cote, texte, /*joint=*/true, /*ids=*/false, /*blancFinal=*/false);
  if (!c) return std::nullopt;
  return RefsNbCar{std::move(c->refs), c->nbCar};
}

// --- Sides through a segment store and its number index ------------------------------

std::string listeNumSeg_concatListeID(EtatFondation& g, const store::Store& seg, store::Index& numIndex,
                                      const listeentier& cote) {
  return joindreJournalise(g, numIndex, cote, " ",
                           [&](Ref r, std::string& out) { out += lireSegment(seg, r, champId).id; });
}

// Ids "s1" and "s2" numbered 4 and 5 give "s1 (4) s2 (5)". The number printed is the one in the
// record, not the one in the side.
std::optional<std::string> listeNumSeg_concatListeIDNum(const store::Store& seg, store::Index& numIndex,
                                                        const listeentier& cote) {
  std::string out;
  Parcours p(numIndex);
  for (std::size_t i = 0; i < cote.size(); ++i) {
    auto r = p.trouve(cote[i]);
    if (!r) return std::nullopt;
    SegmentLu s = lireSegment(seg, *r, champId);
    if (i > 0) out += ' ';
    out += s.id;
    out += " (";
    out += std::to_string(s.num);
    out += ')';
  }
  return out;
}

std::string listeNumSeg_concatForme(EtatFondation& g, const store::Store& seg, store::Index& numIndex,
                                    const listeentier& cote) {
  // The mark is inserted here as plain text; lireCote inserts it as a token reference and
  // listeNumSeg_ListeTokFusionnee as a token.
  return joindreJournalise(g, numIndex, cote, kJointure,
                           [&](Ref r, std::string& out) { lireSegment(seg, r, champTexte, nullptr, nullptr, &out); });
}

std::optional<listetoken> listeNumSeg_ListeTokFusionnee(const store::Store& seg, store::Index& numIndex,
                                                        const listeentier& cote) {
  return tokensJoints(seg, numIndex, cote, &tokenJointure());
}

std::optional<TokensDeps> listeNumSeg_ListeTokDepFusionnee(const store::Store& seg, store::Index& numIndex,
                                                           const listeentier& cote) {
  // No join token is put in, so the tokens, like the dependencies, are the segments' own lists
  // laid end to end in the order of the side.
  TokensDeps out;
  Parcours p(numIndex);
  for (std::uint32_t n : cote) {
    auto r = p.trouve(n);
    if (!r) return std::nullopt;
    lireSegment(seg, *r, champTokens | champDeps, nullptr, &out.tokens, nullptr, &out.deps);
  }
  return out;
}

std::optional<listetoken> listeNumSeg_listeToken(const store::Store& seg, store::Index& numIndex,
                                                 const listeentier& nums) {
  return tokensJoints(seg, numIndex, nums, nullptr);
}

std::optional<listetoken> listeNumSeg_listeTokenSep(const store::Store& seg, store::Index& numIndex,
                                                    const listeentier& nums) {
  return tokensJoints(seg, numIndex, nums, &tokenSeparateur());
}

// --- Ids back to numbers ---------------------------------------------------------------

listeentier concatListeID_listeNumSeg(EtatFondation& g, const store::Store& seg, store::Index& idIndex,
                                      std::string_view texte) {
  static const listechaine blanc{" "};
  listeentier out;
  std::string_view reste = texte;
  for (;;) {
    std::string_view mots = lireEsp(reste, blanc).rest;
    if (mots.empty()) return out;
    // The text up to the next blank is tried as an id first. If it is unknown, or no blank is
    // left, the whole remainder is tried below.
    std::size_t b = mots.find(' ');
    if (b != std::string_view::npos) {
      if (auto n = numeroDeId(seg, idIndex, mots.substr(0, b))) {
        out.push_back(*n);
        reste = mots.substr(b);
        continue;
      }
    }
    // This second try lets the last id contain blanks: in "s1 a b", when "a" is unknown, "a b" is
    // looked up as one id. A match uses up the text, so the loop ends.
    if (auto n = numeroDeId(seg, idIndex, mots)) {
      out.push_back(*n);
      return out;
    }
    // Numbers found before the unknown id are still returned, so a caller cannot tell a partial
    // result from a full one by the list alone.
    logIdAbsent(g, reste);
    return out;
  }
}

listeentier listeID_listeNumSeg(EtatFondation& g, const store::Store& seg, store::Index& idIndex,
                                const listechaine& ids) {
  listeentier out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto n = numeroDeId(seg, idIndex, ids[i]);
    if (!n) {
      // Conversion stops at the first unknown id, even if later ones exist. The log gets that id
      // and the following ones run together: "s1", "x", "s3" with "x" unknown logs "xs3" and
      // returns the number of "s1" alone.
      std::string reste;
      for (std::size_t k = i; k < ids.size(); ++k) reste += ids[k];
      logIdAbsent(g, reste);
      return out;
    }
    out.push_back(*n);
  }
  return out;
}

// --- Token references to forms ------------------------------------------------------------

listechaine listeRefTok_listeForme(const store::Store& tok, const listeref& refs) {
  listechaine out;
  out.reserve(refs.size());
  for (Ref r : refs) out.emplace_back(formeDuType(tok, r));
  return out;
}

// Forms "a" and "b" give "a b ", with a blank after the last; listeRefTok_chaine2 gives "a b".
// Both give an empty string for no references.
std::string listeRefTok_chaine(const store::Store& tok, const listeref& refs) {
  std::string out;
  for (Ref r : refs) {
    out += formeDuType(tok, r);
    out += ' ';
  }
  return out;
}

std::string listeRefTok_chaine2(const store::Store& tok, const listeref& refs) {
  std::string out;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (i > 0) out += ' ';
    out += formeDuType(tok, refs[i]);
  }
  return out;
}

std::uint16_t listeRefToken_nbCar(const listeref& refs, const store::Store& tok) {
  std::uint32_t n = 0;
  // Adds the lengths of the forms in bytes, with no separator counted.
  for (Ref r : refs) n += static_cast<std::uint32_t>(formeDuType(tok, r).size());
  return static_cast<std::uint16_t>(n);
}

listekr listeRef_listeCodeRef(const store::Store& tok, const listeref& refs) {
  listekr out;
  out.reserve(refs.size());
  for (Ref r : refs) {
    // The code is the third field, so form and key must be read past to reach it. It is taken as a
    // string of its own, since the list outlives the reader.
    TermReader rd(tok.encoded(r));
    rd.beginCompound(CodecType::name, CodecType::arity);
    (void)rd.strView();  // form
    (void)rd.strView();  // key
    out.push_back(kr{rd.str(), r});
  }
  return out;
}

// An unknown code gives the empty string, not a failure.
std::string code_Forme(const store::Store& tok, store::Index& codeIndex, std::string_view code) {
  auto r = codeIndex.search(code);
  if (!r) return {};
  // The index cuts keys to three bytes: a longer text names no code.
  celltoken t = tok.read<celltoken>(*r);
  if (t.code != code) return {};
  return t.forme;
}

}  // namespace brivel
