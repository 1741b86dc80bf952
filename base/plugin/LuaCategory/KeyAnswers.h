#pragma once
// The memoised answers of one script-defined category, by stock key
// (utils::stockKey): an open-addressed table of keys with linear probing, at
// most 5/8 full, and one bit of answer per slot beside it, so that a lookup
// reads one or two keys of one cache line and one bit of a small array. The
// key 0 marks an empty slot; an answer under the key 0 itself is held apart.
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
        if (key == 0) {
            answer = m_bZeroAnswer;
            return m_bZeroHeld;
        }
        if (m_keys.empty()) return false;
        for (std::size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const uint64_t held = m_keys[i];
            if (held == key) {
                answer = bit(i);
                return true;
            }
            if (held == 0) return false;
        }
    }
    bool contains(uint64_t key) const {
        bool answer = false;
        return find(key, answer);
    }
    // Stores the answer under key, replacing one held before.
    void set(uint64_t key, bool answer) {
        if (key == 0) {
            if (!m_bZeroHeld) ++m_count;
            m_bZeroHeld = true;
            m_bZeroAnswer = answer;
            return;
        }
        if ((m_count + 1) * 8 > m_keys.size() * 5) grow(m_count + 1);
        const std::size_t i = probe(key);
        if (m_keys[i] == 0) {
            m_keys[i] = key;
            ++m_count;
        }
        setBit(i, answer);
    }
    // Makes room for `count` answers in all without a rebuild.
    void reserve(std::size_t count) {
        if (count * 8 > m_keys.size() * 5) grow(count);
    }
    // The number of answers held.
    std::size_t size() const { return m_count; }

private:
    // The home slot: the top bits of the key times the golden ratio (a
    // stock key is a CRC, whose low bits follow the codes' last bytes).
    std::size_t slotOf(uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_nShift);
    }
    // The slot that holds key (not 0), or the empty slot where it goes.
    std::size_t probe(uint64_t key) const {
        std::size_t i = slotOf(key);
        while (m_keys[i] != 0 && m_keys[i] != key) i = (i + 1) & m_mask;
        return i;
    }
    bool bit(std::size_t i) const { return (m_answers[i >> 6] >> (i & 63)) & 1u; }
    void setBit(std::size_t i, bool value) {
        const uint64_t mask = uint64_t(1) << (i & 63);
        if (value)
            m_answers[i >> 6] |= mask;
        else
            m_answers[i >> 6] &= ~mask;
    }
    // Rebuilds the table with room for `count` answers.
    void grow(std::size_t count) {
        std::size_t capacity = 16;
        unsigned bits = 4;
        while (count * 8 > capacity * 5) {
            capacity *= 2;
            ++bits;
        }
        std::vector<uint64_t> oldKeys(capacity, 0);
        std::vector<uint64_t> oldAnswers((capacity + 63) / 64, 0);
        oldKeys.swap(m_keys);
        oldAnswers.swap(m_answers);
        m_mask = capacity - 1;
        m_nShift = 64 - bits;
        for (std::size_t j = 0; j < oldKeys.size(); ++j) {
            if (oldKeys[j] == 0) continue;
            const std::size_t i = probe(oldKeys[j]);
            m_keys[i] = oldKeys[j];
            setBit(i, (oldAnswers[j >> 6] >> (j & 63)) & 1u);
        }
    }

    std::vector<uint64_t> m_keys;     // a power of two (16 at least) in size, or empty; 0 empty
    std::vector<uint64_t> m_answers;  // bit i: the answer of slot i
    std::size_t m_mask = 0;
    unsigned m_nShift = 60;
    std::size_t m_count = 0;  // the key 0 included
    bool m_bZeroHeld = false;
    bool m_bZeroAnswer = false;
};

}  // namespace pqservice
