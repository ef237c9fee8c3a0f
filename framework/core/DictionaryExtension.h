#pragma once
// Forgiving operations on any map: none of them fails on a present or absent key.

#include <utility>

namespace Corvel {

class DictionaryExtension {
public:
    DictionaryExtension() = delete;

    // Adds the pair only when the key is absent; an existing value stays.
    template <class Map, class K, class V>
    static Map& TryAdd(Map& self, const K& key, V&& value) {
        self.try_emplace(key, std::forward<V>(value));
        return self;
    }

    template <class Map, class K>
    static Map& TryRemove(Map& self, const K& key) {
        if (auto it = self.find(key); it != self.end()) self.erase(it);
        return self;
    }

    // The stored value, or the value type's default (empty, 0, false) for an absent key.
    template <class Map, class K>
    static typename Map::mapped_type TryGet(const Map& self, const K& key) {
        if (auto it = self.find(key); it != self.end()) return it->second;
        return typename Map::mapped_type{};
    }

    template <class Map, class K, class V>
    static Map& AddOrReplace(Map& self, const K& key, V&& value) {
        self.insert_or_assign(key, std::forward<V>(value));
        return self;
    }
};

}  // namespace Corvel
