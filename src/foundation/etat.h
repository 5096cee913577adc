#pragma once

// The foundation's share of a run's state: the record stores and text files
// open in the run with their registries, the log module's flag, the entity
// table, the session values, the run prefix, and the counter and key mode of
// the helpers here. Every subsystem reaches these through the foundation's
// helpers; the entries a subsystem owns live in a state of its own, declared
// in its own header, and the driver composes the run from them.
//
// Single-valued entries are std::optional (absent = empty entry) or, for the
// entries without fields, a bool flag (true = present). The session values
// and the two registries are ordered sequences, oldest value first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/entitytable.h"
#include "foundation/platform.h"
#include "foundation/store.h"

namespace brivel {

struct SessionValue {
  std::string key;
  std::string value;
  friend bool operator==(const SessionValue&, const SessionValue&) = default;
};

// The session values: (key, value) pairs in insertion order. Readers take the
// oldest value of a key; a key without a value reads as "".
struct Session {
  std::vector<SessionValue> values;

  // The oldest value stored under key, or nullptr.
  const std::string* find(std::string_view key) const {
    for (const auto& v : values)
      if (v.key == key) return &v.value;
    return nullptr;
  }
  bool has(std::string_view key) const { return find(key) != nullptr; }
  // The oldest value of key; "" when the key has none.
  std::string value(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : std::string();
  }
  // Every value of key, oldest first.
  std::vector<std::string> all(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto& v : values)
      if (v.key == key) out.push_back(v.value);
    return out;
  }
  void append(std::string key, std::string value) {
    values.push_back({std::move(key), std::move(value)});
  }
  // Removes the oldest value of key; false when there is none.
  bool removeOne(std::string_view key) {
    for (auto it = values.begin(); it != values.end(); ++it)
      if (it->key == key) {
        values.erase(it);
        return true;
      }
    return false;
  }
  // Removes every value of key.
  void removeAll(std::string_view key) {
    std::erase_if(values, [&](const SessionValue& v) { return v.key == key; });
  }
  void clear() { values.clear(); }
  bool empty() const { return values.empty(); }
};

// The log module's own flags.
struct LogModule {
  bool verbose = false;  // echo every logged line to the current output
  bool notelog = false;  // set and cleared, read by nothing
};

struct EtatFondation {
  // The run's record stores, by selector.
  store::StoreSystem stores;
  // Console, current output/input, open text files by symbol, the clock.
  platform::Io io;
  LogModule logModule;
  // The entity table loaded by the markup readers (absent = none loaded).
  std::optional<EntityTable> treedbentities;
  Session session;
  std::optional<std::string> path;  // run prefix, "./temp/H-M-S-C"
  // Open stores by selector, open text files by symbol, in order of opening.
  std::vector<std::string> db_ouvertes;
  std::vector<std::string> file_ouverts;
  std::optional<std::uint32_t> compte;  // the sequence counter of incCompte
  bool code = false;                    // key coding mode of the pair-key operations
  // Every question of demande is answered yes without asking (-yes yes).
  bool ouiATout = false;
};

}  // namespace brivel
