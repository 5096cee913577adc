#include "driver/setup.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "foundation/wrappers.h"

namespace brivel {

std::string tempprefixe(const platform::LocalTime& t) {
  return std::string(kTempFolder) + "/" + std::to_string(t.hour) + "-" + std::to_string(t.minute) + "-" +
         std::to_string(t.second) + "-" + std::to_string(t.hundredths);
}

platform::LocalTime nextHundredth(platform::LocalTime t) {
  if (++t.hundredths < 100) return t;
  t.hundredths = 0;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  return t;
}

void creertempsibesoin() {
  if (!platform::dirExists(kTempFolder)) (void)platform::makeDirectory(kTempFolder);
}

namespace {

enum class Claim { claimed, taken, failed };

// Creates the file only if it does not exist yet, so that two runs cannot
// both take the same prefix.
Claim claimFile(const std::string& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return Claim::claimed;
  }
  return errno == EEXIST ? Claim::taken : Claim::failed;
}

}  // namespace

void creerPrefixeEtSession(Run& g) {
  platform::LocalTime t = g.io.now();
  creertempsibesoin();
  std::string prefix = tempprefixe(t);
  // A whole day of hundredths bounds the search; in practice one or two tries.
  for (int tries = 0; tries < 24 * 60 * 60 * 100; ++tries) {
    if (claimFile(prefix + std::string(kSessionStoreName)) != Claim::taken) break;
    t = nextHundredth(t);
    prefix = tempprefixe(t);
  }
  g.path = prefix;
  // The work stores are rewritten by the next run: a crash may cost them, it
  // never leaves one half written.
  g.stores.setWorkPrefix(prefix);
  // A missing work folder makes this creation raise the store's error.
  (void)cree(g, kSessionStoreName, kSessionSelector, Place::in_file);
}

std::size_t travauxConserves(const Session& session) {
  const std::string v = session.value("TravauxConserves");
  std::size_t n = 0;
  const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || fin != v.data() + v.size() || n == 0) return kTravauxConservesParDefaut;
  return n;
}

namespace {

namespace fs = std::filesystem;

// The prefix "H-M-S-C" of a work file "H-M-S-C_..." (four numbers joined by
// "-", then "_"), or "" for any other name.
std::string prefixeDeTravail(std::string_view nom) {
  std::size_t i = 0;
  for (int n = 0; n < 4; ++n) {
    const std::size_t debut = i;
    while (i < nom.size() && nom[i] >= '0' && nom[i] <= '9') ++i;
    if (i == debut || i - debut > 2) return "";
    if (i >= nom.size() || nom[i] != (n < 3 ? '-' : '_')) return "";
    ++i;
  }
  return std::string(nom.substr(0, i - 1));
}

// The process id of a temporary file NAME.tmpPID, or 0.
long pidTemporaire(std::string_view nom) {
  const std::size_t p = nom.rfind(".tmp");
  if (p == std::string_view::npos || p + 4 >= nom.size()) return 0;
  long pid = 0;
  const auto [fin, ec] = std::from_chars(nom.data() + p + 4, nom.data() + nom.size(), pid);
  if (ec != std::errc() || fin != nom.data() + nom.size() || pid <= 0) return 0;
  return pid;
}

}  // namespace

std::size_t nettoyerTemp(std::size_t garder, const std::vector<std::string>& entrees, std::string_view courant) {
  std::error_code ec;
  struct Groupe {
    std::vector<fs::path> fichiers;
    std::int64_t dernier = 0;  // nanoseconds: runs a second apart are told apart
    bool garde = false;        // the current run, or one holding a file this run reads
  };
  std::map<std::string, Groupe> groupes;
  std::size_t enleves = 0;
  std::vector<fs::path> lus;
  for (const std::string& e : entrees) {
    std::error_code ec2;
    fs::path p = fs::weakly_canonical(fs::path(e), ec2);
    if (!ec2) lus.push_back(std::move(p));
  }
  // The folder is resolved once: a file in it that is no link resolves to
  // the folder's own path and its name.
  std::error_code ecDossier;
  const fs::path dossier = fs::weakly_canonical(fs::path(std::string(kTempFolder)), ecDossier);
  for (fs::directory_iterator it(std::string(kTempFolder), ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2) || ec2) continue;
    const std::string nom = it->path().filename().string();
    const std::string prefixe = prefixeDeTravail(nom);
    if (prefixe.empty()) continue;
    if (const long pid = pidTemporaire(nom); pid != 0) {
      // A store written under a temporary name by a run that was killed.
      if (pid != static_cast<long>(::getpid()) && !platform::processAlive(pid) && fs::remove(it->path(), ec2))
        ++enleves;
      continue;
    }
    Groupe& gr = groupes[prefixe];
    struct stat st {};
    if (::stat(it->path().c_str(), &st) == 0)
      gr.dernier = std::max(gr.dernier, std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec);
    const bool lien = it->is_symlink(ec2);
    const fs::path canon = !ecDossier && !lien && !ec2 ? dossier / it->path().filename()
                                                       : fs::weakly_canonical(it->path(), ec2);
    if (prefixe == courant || (!ec2 && std::find(lus.begin(), lus.end(), canon) != lus.end())) gr.garde = true;
    gr.fichiers.push_back(it->path());
  }
  // The current run first, then the newest.
  std::vector<const Groupe*> ordre;
  for (const auto& [prefixe, gr] : groupes) ordre.push_back(&gr);
  const auto actuel = groupes.find(std::string(courant));
  const Groupe* lui = actuel == groupes.end() ? nullptr : &actuel->second;
  std::stable_sort(ordre.begin(), ordre.end(), [&](const Groupe* a, const Groupe* b) {
    if ((a == lui) != (b == lui)) return a == lui;
    return a->dernier > b->dernier;
  });
  for (std::size_t k = garder; k < ordre.size(); ++k) {
    if (ordre[k]->garde) continue;
    for (const fs::path& f : ordre[k]->fichiers) {
      std::error_code ec2;
      if (fs::remove(f, ec2)) ++enleves;
    }
  }
  return enleves;
}

}  // namespace brivel
