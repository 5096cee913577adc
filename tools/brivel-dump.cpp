// brivel-dump FILE...: prints what a store file holds, as text: its chains
// with each record's reference and value, then its indexes with each key and
// the reference it leads to. The file is only read, never changed; a store
// not closed cleanly is shown too, marked as such.

#include <cstdio>
#include <string>

#include "foundation/store.h"
#include "foundation/tools.h"

namespace {

using namespace brivel::store;

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : brivel::octets(s)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void dump(StoreSystem& sys, const std::string& file, bool clean) {
  Store& s = sys.get("dump");
  std::printf("store %s%s\n", quoted(file).c_str(), clean ? "" : " (not closed cleanly)");
  for (const std::string& chain : s.chainNames()) {
    std::printf("chain %s: %zu record%s\n", quoted(chain).c_str(), s.chainSize(chain),
                s.chainSize(chain) == 1 ? "" : "s");
    for (auto r = s.first(chain); r; r = s.next(*r)) {
      std::printf("  #%llu %s\n", static_cast<unsigned long long>(r->id), termToText(s.encoded(*r)).c_str());
    }
  }
  for (const std::string& name : s.indexNames()) {
    Index& idx = s.openIndex(name);
    std::printf("index %s: key length %d, %zu entr%s\n", quoted(name).c_str(), idx.keyLength(), idx.size(),
                idx.size() == 1 ? "y" : "ies");
    for (auto r = idx.first(); r; r = idx.next()) {
      auto cur = idx.current();
      std::printf("  %s #%llu\n", quoted(cur->first).c_str(), static_cast<unsigned long long>(cur->second.id));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: brivel-dump FILE...\n", stderr);
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::string file = argv[i];
    StoreSystem sys;
    try {
      bool clean = true;
      try {
        sys.openReadOnly("dump", file, Place::in_file);
      } catch (const StoreError&) {
        // Perhaps only not closed cleanly: a damaged file fails again.
        sys.openReadOnly("dump", file, Place::in_file, /*acceptInvalid=*/true);
        clean = false;
      }
      dump(sys, file, clean);
      sys.close("dump");
    } catch (const StoreError& e) {
      std::fprintf(stderr, "brivel-dump: %s\n", e.what());
      status = 1;
    }
    if (i + 1 < argc) std::fputs("\n", stdout);
  }
  return status;
}
