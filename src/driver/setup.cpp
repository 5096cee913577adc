#include "driver/setup.h"

#include <cerrno>
#include <fcntl.h>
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

void creerPrefixeEtSession(Globals& g) {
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
  // A missing work folder makes this creation raise the store's error.
  (void)cree(g, kSessionStoreName, kSessionSelector, Place::in_file);
}

}  // namespace brivel
