#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/ObjectTable.h"

namespace tervale::mapview {

// A set of object slots (1..1000): the objects selected together. It says
// nothing of what the slots hold; operations skip slots that are free.
class SlotSet {
public:
    static constexpr std::size_t WordCount = (level::ObjectTable::SlotCount + 63) / 64;
    using Words = std::array<std::uint64_t, WordCount>;

    bool Contains(int slot) const { return InRange(slot) && (m_words[Word(slot)] & Bit(slot)) != 0; }
    void Add(int slot)
    {
        if (InRange(slot)) {
            m_words[Word(slot)] |= Bit(slot);
        }
    }
    void Remove(int slot)
    {
        if (InRange(slot)) {
            m_words[Word(slot)] &= ~Bit(slot);
        }
    }
    void Toggle(int slot)
    {
        if (InRange(slot)) {
            m_words[Word(slot)] ^= Bit(slot);
        }
    }
    void Clear() { m_words.fill(0); }
    bool Empty() const { return *this == SlotSet{}; }
    int Count() const
    {
        int count = 0;
        for (const std::uint64_t word : m_words) {
            count += std::popcount(word);
        }
        return count;
    }

    // Set operations: every slot of either set, of this one but not the
    // other, of exactly one of them.
    void Unite(const SlotSet& other)
    {
        Combine(other, [](auto a, auto b) { return a | b; });
    }
    void Subtract(const SlotSet& other)
    {
        Combine(other, [](auto a, auto b) { return a & ~b; });
    }
    void Flip(const SlotSet& other)
    {
        Combine(other, [](auto a, auto b) { return a ^ b; });
    }

    // Calls visit(slot) for each slot in ascending order.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (std::size_t w = 0; w < WordCount; ++w) {
            for (std::uint64_t word = m_words[w]; word != 0; word &= word - 1) {
                visit(static_cast<int>(w * 64) + std::countr_zero(word) + 1);
            }
        }
    }
    // The slots in ascending order.
    std::vector<int> Slots() const
    {
        std::vector<int> chosen;
        ForEach([&chosen](int slot) { chosen.push_back(slot); });
        return chosen;
    }
    // The set as bits, slot 1 the lowest bit of the first word; for comparing
    // a whole set at once.
    const Words& Bits() const { return m_words; }
    // The set of the slots whose bits are set, as Bits gives them; bits past
    // the last slot must be clear.
    static SlotSet OfBits(const Words& words)
    {
        SlotSet set;
        set.m_words = words;
        return set;
    }

    bool operator==(const SlotSet&) const = default;

private:
    static bool InRange(int slot) { return slot >= 1 && slot <= level::ObjectTable::SlotCount; }
    static std::size_t Word(int slot) { return static_cast<std::size_t>(slot - 1) / 64; }
    static std::uint64_t Bit(int slot) { return std::uint64_t{1} << (static_cast<unsigned>(slot - 1) % 64U); }
    template <typename Op>
    void Combine(const SlotSet& other, Op op)
    {
        for (std::size_t w = 0; w < WordCount; ++w) {
            m_words[w] = op(m_words[w], other.m_words[w]);
        }
    }

    Words m_words{};
};

} // namespace tervale::mapview
