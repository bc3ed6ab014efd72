#include "shell/ExchangeOrder.h"

#include <algorithm>
#include <numeric>

namespace tervale::shell {

// How the procedure moves items. Round 0 compares item 0 with every other and
// leaves a largest key at the front. From then on the items before i are in
// ascending order and hold a largest key when round i starts, and round i
// inserts item i into them: it walks the prefix, and at the first key larger
// than item i's it exchanges, carrying the item it took out; within a run of
// equal keys nothing is exchanged, and at the start of the next larger run the
// carried item is put down and that run's first item picked up. The last pick
// is the first item of the largest run, which ends at position i. Nothing
// after i is larger, so the rest of the round exchanges nothing.
//
// Seen from one run of equal keys K, round i therefore does one of two things:
// - item i has key K: it goes to the end of the run;
// - item i has a smaller key: the run's first item moves to its end (a
//   rotation by one);
// and a larger key leaves the run alone. So each run is built by appending
// its items in round order, rotated once for each smaller item that comes
// after it. Below, a run is kept as a ring with a head: a rotation moves the
// head, an append goes in just before the head, and the positions of those
// insertions are resolved at the end.

namespace {

// Counts of marked positions, with prefix sums and the search for the k-th
// marked position in O(log n).
class Fenwick {
public:
    explicit Fenwick(std::size_t size, bool allMarked) : m_tree(size + 1, 0)
    {
        if (allMarked) {
            for (std::size_t i = 1; i <= size; ++i) {
                m_tree[i] = i & (~i + 1); // the length of the range node i covers
            }
        }
    }

    void Add(std::size_t position, std::ptrdiff_t delta)
    {
        for (std::size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1)) {
            m_tree[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_tree[i]) + delta);
        }
    }

    // How many positions below position are marked.
    std::size_t CountBelow(std::size_t position) const
    {
        std::size_t count = 0;
        for (std::size_t i = position; i > 0; i -= i & (~i + 1)) {
            count += m_tree[i];
        }
        return count;
    }

    // The position of the marked one with k marked ones before it.
    std::size_t FindMarked(std::size_t k) const
    {
        std::size_t position = 0;
        std::size_t step = 1;
        while (step * 2 < m_tree.size()) {
            step *= 2;
        }
        for (; step > 0; step /= 2) {
            if (position + step < m_tree.size() && m_tree[position + step] <= k) {
                position += step;
                k -= m_tree[position];
            }
        }
        return position; // node position + 1 holds it, which is index position
    }

private:
    std::vector<std::size_t> m_tree;
};

// The final order of one run. rounds: the rounds in which its items were
// appended, ascending; smallerBefore[m]: the items with a smaller key in
// rounds before rounds[m]; smallerAll: the items with a smaller key in all.
std::vector<std::size_t> RunOrder(std::span<const std::size_t> rounds, std::span<const std::size_t> smallerBefore,
                                  std::size_t smallerAll)
{
    const std::size_t count = rounds.size();
    // The ring as a line of items with a head; each append's position in that
    // line at the time it was made.
    std::vector<std::size_t> insertedAt(count);
    std::size_t head = 0;
    for (std::size_t m = 0; m < count; ++m) {
        insertedAt[m] = head;
        const std::size_t size = m + 1;
        head = m == 0 ? 0 : head + 1; // the old head moved up one place
        const std::size_t next = m + 1 < count ? smallerBefore[m + 1] : smallerAll;
        head = (head + (next - smallerBefore[m]) % size) % size;
    }
    // The item appended last sits where it went in; each earlier one takes
    // the free place of its rank among the places the later ones left.
    std::vector<std::size_t> line(count);
    Fenwick free(count, true);
    for (std::size_t m = count; m-- > 0;) {
        const std::size_t place = free.FindMarked(insertedAt[m]);
        line[place] = rounds[m];
        free.Add(place, -1);
    }
    std::rotate(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(head), line.end());
    return line;
}

} // namespace

std::vector<std::size_t> ExchangeOrder(std::span<const std::string_view> keys)
{
    const std::size_t count = keys.size();
    // Round 0 as it stands: it is one pass.
    std::vector<std::size_t> items(count);
    std::iota(items.begin(), items.end(), std::size_t{0});
    for (std::size_t j = 1; j < count; ++j) {
        if (keys[items[0]] < keys[items[j]]) {
            std::swap(items[0], items[j]);
        }
    }
    // From here on item r is taken up in round r. Rounds by key, and within a
    // key by round.
    std::vector<std::size_t> byKey(count);
    std::iota(byKey.begin(), byKey.end(), std::size_t{0});
    std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
        const std::string_view keyA = keys[items[a]];
        const std::string_view keyB = keys[items[b]];
        return keyA < keyB || (keyA == keyB && a < b);
    });

    std::vector<std::size_t> order(count);
    Fenwick smallerRounds(count, false);
    std::vector<std::size_t> smallerBefore;
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && keys[items[byKey[end]]] == keys[items[byKey[start]]]) {
            ++end;
        }
        const std::span<const std::size_t> rounds(byKey.data() + start, end - start);
        smallerBefore.clear();
        for (const std::size_t round : rounds) {
            smallerBefore.push_back(smallerRounds.CountBelow(round));
        }
        // Every item with a smaller key comes before this run in byKey.
        const std::vector<std::size_t> run = RunOrder(rounds, smallerBefore, start);
        for (std::size_t p = 0; p < run.size(); ++p) {
            order[start + p] = items[run[p]];
        }
        for (const std::size_t round : rounds) {
            smallerRounds.Add(round, 1);
        }
        start = end;
    }
    return order;
}

} // namespace tervale::shell
