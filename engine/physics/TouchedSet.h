#pragma once
// The colliders a body has touched, by liveness block. The physics asks it twice for every
// contact pair in every step, so it is an open-addressed table of the blocks' addresses:
// one probe lands in the right slot nearly always, where a node-based set walks a bucket
// list. The blocks are held here too, so an address never comes back for another collider
// while it is in the table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct Liveness;

class TouchedSet {
public:
    bool Contains(const Liveness* block) const {
        if (m_slots.empty() || !block) return false;
        for (size_t i = Home(block);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == block) return true;
            if (!m_slots[i]) return false;
        }
    }

    // False when the block was there already.
    bool Insert(std::shared_ptr<Liveness> block) {
        if (!block || Contains(block.get())) return false;
        // At most half full, so a miss ends at an empty slot soon.
        if (2 * (m_held.size() + 1) > m_slots.size()) Grow();
        Place(block.get());
        m_held.push_back(std::move(block));
        return true;
    }

    size_t Size() const { return m_held.size(); }
    bool Empty() const { return m_held.empty(); }
    void Clear() {
        m_held.clear();
        m_slots.clear();
    }

private:
    size_t Home(const Liveness* block) const {
        // Fibonacci hashing of the address; the low bits of heap addresses are all alike.
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void Place(const Liveness* block) {
        size_t i = Home(block);
        while (m_slots[i]) i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = block;
    }
    void Grow() {
        m_slots.assign(m_slots.empty() ? 8 : 2 * m_slots.size(), nullptr);
        for (const auto& held : m_held) Place(held.get());
    }

    std::vector<std::shared_ptr<Liveness>> m_held;
    std::vector<const Liveness*> m_slots;  // power-of-two size; nullptr is empty
};

}  // namespace engine
