/*
 * Checks the board printed as JSON in two steps: a board filled in by hand pins the exact text of
 * boardJson, and then the --print-board command is compared with a board generated here from the
 * same seed. Bad command lines must exit with 2 and print nothing on stdout.
 */
#include "App/PrintBoard.hpp"

#include "Support/CliRun.hpp"

#include <gtest/gtest.h>

using namespace glimmer;

namespace {

using testing_support::CliResult;

CliResult run(std::vector<std::string> args) { return testing_support::runCliWith(std::move(args)); }

// The command ends its output with a newline that boardJson does not add.
std::string generated(std::uint64_t seed)
{
    CircuitBoard b;
    b.generate(seed);
    return boardJson(b) + "\n";
}

} // namespace

TEST(PrintBoard, JsonShape)
{
    CircuitBoard b;
    b.components.push_back({ { 0.1, 0.2 }, { 0.125, 0.125 }, CompKind::icQFP, 44, "MCU", true });
    // 0.30000000000000004 is the double just above 0.3 and needs all 17 digits; printing fewer
    // would lose it. The quote in the label must come out escaped.
    b.components.push_back({ { 0.5, 0.30000000000000004 }, { 0.015, 0.038 }, CompKind::led, 2, "D\"1", false });
    b.traces.push_back({ { { 0.04, 0.08 }, { 0.96, 0.08 } }, 2.4, true });
    b.traces.push_back({ { { 0.2, 0.3 }, { 0.5, 0.3 }, { 0.5, 0.7 } }, 1.0000000000000002, false });
    b.vias.push_back({ { 0.5, 0.3 }, 2.4 });
    b.pulses.push_back({ 1, 0.25, 0.15, false });
    b.faultIndex = 1;
    EXPECT_EQ(boardJson(b),
        R"({"components":[{"kind":"icQFP","origin":[0.1,0.2],"size":[0.125,0.125],"pins":44,"label":"MCU","horizontal":true},)"
        R"({"kind":"led","origin":[0.5,0.30000000000000004],"size":[0.015,0.038],"pins":2,"label":"D\"1","horizontal":false}],)"
        R"("traces":[{"points":[[0.04,0.08],[0.96,0.08]],"width":2.4,"powerRail":true},)"
        R"({"points":[[0.2,0.3],[0.5,0.3],[0.5,0.7]],"width":1.0000000000000002,"powerRail":false}],)"
        R"("vias":[{"pos":[0.5,0.3],"size":2.4}],"pulses":[{"traceIndex":1,"t":0.25,"speed":0.15,"hot":false}],"faultIndex":1})");
    EXPECT_EQ(boardJson(CircuitBoard {}), R"({"components":[],"traces":[],"vias":[],"pulses":[],"faultIndex":0})");
}

TEST(PrintBoard, PrintsTheGeneratedBoard)
{
    // Decimal, hexadecimal and the largest 64-bit value; all three parse, so the result of
    // parseUnsigned can be used without a test.
    for (std::string seed : { "1", "0x2A", "18446744073709551615" }) {
        CliResult r = run({ "--print-board", "--seed", seed });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, generated(*parseUnsigned(seed))) << seed;
    }
    // Seed 0 stands for another seed, as it does for layouts.
    EXPECT_EQ(run({ "-print-board", "-seed=0" }).out, generated(0xDEADBEEF));
    // The first draws of a seed, pinned: a board must look the same on every machine.
    EXPECT_EQ(
        run({ "--print-board", "--seed", "1" })
            .out.rfind(
                R"({"components":[{"kind":"icQFP","origin":[0.40875587861150503,0.6235102986617623],)"
                R"("size":[0.13983127029050804,0.13983127029050804],"pins":64,"label":"ASIC","horizontal":true},)",
                0),
        0u);
}

TEST(PrintBoard, BadOrMissingSeedExitsWithTwo)
{
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // A value that starts with a dash still counts as the value of --seed, so -3 is a bad value
    // and not a missing one. 18446744073709551616 is 2^64, one past the largest seed.
    const Row rows[] = {
        { { "--print-board" }, "--print-board needs --seed N" },
        { { "--print-board", "--seed" }, "needs a value" },
        { { "--print-board", "--seed", "-3" }, "bad value" },
        { { "--print-board", "--seed", "12ab" }, "bad value" },
        { { "--print-board", "--seed", "18446744073709551616" }, "bad value" },
        { { "--print-board=1" }, "takes no value" },
    };
    for (const Row& row : rows) {
        CliResult r = run(row.args);
        EXPECT_EQ(r.status, 2) << row.message;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        // A script that reads stdout must not find part of a board there.
        EXPECT_TRUE(r.out.empty());
    }
}
