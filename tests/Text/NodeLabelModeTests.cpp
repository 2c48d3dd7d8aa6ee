/*
 * Checks the short labels drawn for nodes in six modes. Names must parse back and follow the enum
 * order, and labels are drawn in bulk from fixed seeds and matched against a pattern and a numeric
 * range. The hexAddr mode mixes three notations and so has a test of its own. The last test shows
 * that the cell index has no effect on the label.
 */
#include "Common/RandomSource.hpp"
#include "Text/NodeLabelMode.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace glimmer;

TEST(NodeLabelMode, NamesRoundTripInOrder)
{
    const char* names[] = { "nodeCodes", "irq", "hexAddr", "vector", "port", "page" };
    for (int i = 0; i < 6; ++i) {
        // The enum value must equal its place in the array, so reordering either one fails here.
        EXPECT_EQ(static_cast<int>(allNodeLabelModes[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(toString(allNodeLabelModes[static_cast<std::size_t>(i)]), names[i]);
        EXPECT_EQ(nodeLabelModeFromString(names[i]), allNodeLabelModes[static_cast<std::size_t>(i)]);
    }
    EXPECT_FALSE(nodeLabelModeFromString("NodeCodes").has_value());
    EXPECT_FALSE(nodeLabelModeFromString("").has_value());
}

TEST(NodeLabelMode, LabelsKeepTheirShapeAndRange)
{
    struct Row {
        NodeLabelMode mode;
        const char* shape;
        int prefix; // characters before the number
        int base; // 16, or 0 when there is no number to check
        long lo, hi;
    };
    const Row rows[] = {
        { NodeLabelMode::nodeCodes, "[A-Z]{3}", 0, 0, 0, 0 },
        { NodeLabelMode::irq, "IRQ[0-9A-F]{2}", 3, 16, 0, 31 },
        { NodeLabelMode::vector, "VEC[0-9A-F]{2}", 3, 16, 0, 63 },
        { NodeLabelMode::port, "P[A-D]:[0-9A-F]{2}", 3, 16, 0, 255 },
        { NodeLabelMode::page, "PG:[0-9A-F]{2}", 3, 16, 0, 255 },
    };
    RandomSource random(11);
    for (const auto& row : rows) {
        std::regex shape(row.shape);
        std::set<std::string> seen;
        // Both start outside any two-digit hex value, so the first label replaces them.
        long lo = 1 << 30, hi = -1;
        for (int i = 0; i < 3000; ++i) {
            std::string s = label(row.mode, i % 20, random);
            ASSERT_TRUE(std::regex_match(s, shape)) << toString(row.mode) << " " << s;
            seen.insert(s);
            if (row.base) {
                // Skips the prefix and reads the rest as hex: "PA:1F" becomes "1F", which is 31.
                long v = std::stol(s.substr(static_cast<std::size_t>(row.prefix)), nullptr, row.base);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        // Guards against a generator stuck on a few labels. The limit has to stay under 32, the
        // number of different irq labels.
        EXPECT_GT(seen.size(), 20u) << toString(row.mode);
        if (row.base) {
            // The extremes must be reached, not just respected, so a range that is too narrow
            // fails as well.
            EXPECT_EQ(lo, row.lo) << toString(row.mode);
            EXPECT_EQ(hi, row.hi) << toString(row.mode);
        }
    }
}

TEST(NodeLabelMode, AddressesComeInThreeFormsWithinTheirRanges)
{
    // The "$", "0x" and "h" marks keep the forms apart, so a label matches one pattern at most.
    std::regex dollar("\\$([0-9A-F]{4})"), zeroX("0x([0-9A-F]{3})"), suffix("([0-9A-F]{4})h");
    int counts[3] {};
    RandomSource random(5);
    for (int i = 0; i < 3000; ++i) {
        std::string s = label(NodeLabelMode::hexAddr, 0, random);
        std::smatch m;
        if (std::regex_match(s, m, dollar)) {
            long v = std::stol(m[1], nullptr, 16);
            // The limits are 0100 and FFFE in hex; small values are padded to four digits.
            EXPECT_TRUE(v >= 256 && v <= 65534) << s;
            ++counts[0];
        } else if (std::regex_match(s, m, zeroX)) {
            long v = std::stol(m[1], nullptr, 16);
            EXPECT_TRUE(v >= 64 && v <= 4095) << s;
            ++counts[1];
        } else if (std::regex_match(s, m, suffix)) {
            long v = std::stol(m[1], nullptr, 16);
            EXPECT_TRUE(v >= 256 && v <= 61440) << s;
            ++counts[2];
        } else {
            ADD_FAILURE() << "unexpected address label " << s;
        }
    }
    // An even split of 3000 labels gives 1000 per form.
    for (int c : counts)
        EXPECT_GT(c, 800);
}

TEST(NodeLabelMode, CellPositionDoesNotChangeTheDraw)
{
    for (auto mode : allNodeLabelModes) {
        // Twin generators with one seed stay in step only if both calls draw the same amount, so a
        // difference in one step would also show up in later ones.
        RandomSource a(99), b(99);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(label(mode, 0, a), label(mode, i * 7 + 3, b));
    }
}
