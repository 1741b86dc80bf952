#pragma once
// The memoised answers of one script-defined category, by stock key
// (utils::stockKey): an open-addressed table with linear probing, at most
// 5/8 full, so that a lookup reads one or two slots of one cache line.
//
// A plain value: no lock of its own (LuaCategory guards it with
// m_categoryCacheMutex), no log line. An answer is never erased in place;
// the whole table goes with its category.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pqservice {

class KeyAnswers {
public:
    // True, with the answer, when key is held.
    bool find(uint64_t key, bool& answer) const {
        if (m_count == 0) return false;
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.state == kEmpty) return false;
            if (slot.key == key) {
                answer = slot.state == kTrue;
                return true;
            }
        }
    }
    bool contains(uint64_t key) const {
        bool answer = false;
        return find(key, answer);
    }
    // Stores the answer under key, replacing one held before.
    void set(uint64_t key, bool answer) {
        if ((m_count + 1) * 8 > m_slots.size() * 5) grow(m_count + 1);
        Slot& slot = m_slots[probe(key)];
        if (slot.state == kEmpty) {
            slot.key = key;
            ++m_count;
        }
        slot.state = answer ? kTrue : kFalse;
    }
    // Makes room for `count` answers in all without a rebuild.
    void reserve(std::size_t count) {
        if (count * 8 > m_slots.size() * 5) grow(count);
    }
    // The number of answers held.
    std::size_t size() const { return m_count; }

private:
    enum : uint32_t { kEmpty = 0, kFalse = 1, kTrue = 2 };
    struct Slot {
        uint64_t key;
        uint32_t state;
    };

    // The home slot: the top bits of the key times the golden ratio (a
    // stock key is a CRC, whose low bits follow the codes' last bytes).
    std::size_t slotOf(uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_nShift);
    }
    // The slot that holds key, or the empty slot where it goes.
    std::size_t probe(uint64_t key) const {
        std::size_t i = slotOf(key);
        while (m_slots[i].state != kEmpty && m_slots[i].key != key) i = (i + 1) & m_mask;
        return i;
    }
    // Rebuilds the table with room for `count` answers.
    void grow(std::size_t count) {
        std::size_t capacity = 16;
        unsigned bits = 4;
        while (count * 8 > capacity * 5) {
            capacity *= 2;
            ++bits;
        }
        std::vector<Slot> old(capacity, Slot{0, kEmpty});
        old.swap(m_slots);
        m_mask = capacity - 1;
        m_nShift = 64 - bits;
        for (const Slot& slot : old)
            if (slot.state != kEmpty) m_slots[probe(slot.key)] = slot;
    }

    std::vector<Slot> m_slots;  // a power of two in size, or empty
    std::size_t m_mask = 0;
    unsigned m_nShift = 63;
    std::size_t m_count = 0;
};

}  // namespace pqservice
