#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "shell/ExchangeOrder.h"

namespace tervale::shell {
namespace {

// The exchange sort exactly as the editor has always run it.
std::vector<std::size_t> LiteralOrder(const std::vector<std::string>& keys)
{
    std::vector<std::size_t> items(keys.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = i;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (keys[items[i]] < keys[items[j]]) {
                std::swap(items[i], items[j]);
            }
        }
    }
    return items;
}

std::vector<std::size_t> FastOrder(const std::vector<std::string>& keys)
{
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    return ExchangeOrder(views);
}

// Equal keys land neither in their first order nor in its reverse, so every
// table with ties checks the whole procedure, not just ascending order.
TEST(ExchangeOrderTest, MatchesTheLiteralProcedureOnRandomTablesWithTies)
{
    std::mt19937 random(12);
    const struct {
        const char* what;
        std::size_t alphabet; // distinct first bytes
        std::size_t maxCount;
        int tables;
    } shapes[] = {
        {"two keys, long runs", 2, 200, 300},
        {"few keys", 5, 60, 2000},
        {"many keys, few ties", 60, 400, 200},
        {"large tables", 12, 1500, 10},
    };
    for (const auto& shape : shapes) {
        for (int table = 0; table < shape.tables; ++table) {
            std::vector<std::string> keys(random() % (shape.maxCount + 1));
            for (std::string& key : keys) {
                // Bytes above 0x7F and prefixes of one another among them.
                key.push_back(static_cast<char>(0x61 + random() % shape.alphabet));
                if (random() % 3 == 0) {
                    key.push_back(random() % 2 == 0 ? ' ' : '\xE9');
                }
            }
            ASSERT_EQ(FastOrder(keys), LiteralOrder(keys)) << shape.what << ", table " << table;
        }
    }
}

TEST(ExchangeOrderTest, SortedUnsortedAndEqualTables)
{
    const std::vector<std::vector<std::string>> tables = {
        {},
        {"only"},
        {"b", "a"},
        {"a", "b", "c", "d"},
        {"d", "c", "b", "a"},
        {"x", "x", "x", "x", "x"},
        {"b", "b", "a", "a", "b", "a"},
        {"c", "b", "b", "a", "c", "a", "b"},
        {"", "", "z", "", "Z"},
    };
    for (const auto& keys : tables) {
        EXPECT_EQ(FastOrder(keys), LiteralOrder(keys)) << ::testing::PrintToString(keys);
    }
}

} // namespace
} // namespace tervale::shell
