/*
 * Supplies a story's console lines by picking text templates and filling in their placeholders.
 * lines makes two choices, first the table for the beat and then the row for the category, and
 * hands each template with the caller's params to FakeTelemetry::fill. quickFix bypasses those
 * tables and draws one of its own two-line sets through the random source. The templates stay
 * constant, while each call returns newly built strings that belong to the caller.
 */
#include "Scenarios/ScenarioNarrative.hpp"

#include "Common/RandomSource.hpp"
#include "Text/FakeTelemetry.hpp"

#include <array>
#include <vector>

namespace glimmer::ScenarioNarrative {

namespace {

    using List = std::vector<std::string_view>;

    // Rows per beat: power, security, sensors, comms, ops, then everything else.
    struct BeatTable {
        // Filled by position in tableFor, so reordering the members without reordering every table
        // would send categories to the wrong rows. The views refer to string literals and need no
        // owner.
        List power, security, sensors, comms, ops, other;
    };

    // Rising and peak both take this row, so an ops story draws on the same four templates in
    // either beat. The tables copy it when tableFor first runs, so it must be constructed before
    // then.
    const List opsWatch { "> jobctl status {ARRAY}", "> DOORLOCK {CODE} hold={PCT}%",
        "> PRESSURE {PRESS}kPa on {SECTOR}", "> hold access_seq" };

    // The tables live until the program ends, so references into their rows stay valid after the
    // call.
    const BeatTable& tableFor(ScenarioBeat beat)
    {
        // The first call builds all four tables, whichever beat it asks for; later calls only run
        // the switch.
        static const BeatTable rising {
            { "> read PWR_BUS[{ARRAY}] \u2192 {HEX}", "> WARN draw_spike={PCT}% threshold=80",
                "> fork auto_shed --bus={ARRAY}", "> sample TEMP={TEMP}C PRESS={PRESS}kPa" },
            { "> sniff iface={ARRAY} proto=UNK", "> anomaly signature={HEX}", "> arm countermeasure[{CODE}]",
                "> yara -r / --virus {HEX2}" },
            { "> sensor_array.calibrate()", "> drift={MS}ms on {SECTOR}", "> queue narrowband_sweep" },
            { "> link_quality={PCT}% \u2193", "> ping backbone timeout", "> spawn reconnect_worker" },
            opsWatch,
            { "> stacktrace @ {HEX}", "> raise Alert({CODE})", "> attach auto_diag", "> scrub_ecc --bank={ARRAY}" },
        };
        static const BeatTable peak {
            { "> !!! BREAKER_TRIP risk on {SECTOR}", "> kill -9 NONCRITICAL_LOADS", "> open /sys/power/failover",
                "> shunt_surge --channel={CODE}" },
            { "> INTRUSION src={TARGET}", "> iptables -I DROP {HEX2}", "> lockout cascade --force",
                "> quarantine --kill-tree {CODE}" },
            { "> LOCK {TARGET} bearing={COORD}", "> gain_boost=MAX", "> hold_track --pid={CODE}" },
            { "> CHANNEL DEAD // noise floor", "> flush packet_queue", "> fallback_freq={FREQ}" },
            opsWatch,
            { "> FATAL in module {ARRAY}", "> core_dump \u2192 {HEX2}", "> freeze writers",
                "> disk_fail SMART={CODE}" },
        };
        static const BeatTable resolution {
            { "> patch pwr_router.c +{HEX2}", "> rewrite LOAD_TABLE[{CODE}]", "> compile --hotswap PWR_REROUTE",
                "> verify amp_balance={PCT}%" },
            { "> ssh root@{TARGET} // tunnel", "> DUMP auth_db \u2192 /tmp/{HEX}", "> rekey --rotate {CODE}",
                "> write RULESET += QUARANTINE", "> cipher_ring.reseed({HEX})" },
            { "> open topology.db", "> UPDATE contacts SET class='{WORD}'", "> recal_matrix[{ARRAY}] = {HEX}",
                "> sync_master_clock --slew" },
            { "> openssl renegotiate {CODE}", "> rewrite codec.table[{HEX2}]", "> handshake \u2192 {HEX}",
                "> inject FEC_FILTER" },
            { "> python ops_arbiter.py --fix", "> doorlock.reset({CODE})", "> bleed_valve --target={PRESS}",
                "> UPDATE manifest SET seal='{HEX}'" },
            { "> git checkout hotfix/{CODE}", "> sed -i 's/FAULT/OK/' {ARRAY}", "> make -j patch && hotload",
                "> gdb -p kernel --batch recover" },
        };
        static const BeatTable clear {
            { "> commit POWER_PROFILE {CODE}", "> PWR_BUS stable // {HEX}", "> exit auto_shed" },
            { "> seal perimeter.hash={HEX}", "> ACCESS hardened", "> watch mode ON" },
            { "> track archived id={HEX2}", "> sensors LOCKED", "> resume sweep pattern A" },
            { "> LINK UP latency={MS}ms", "> encryption OK", "> stream resume" },
            { "> procedure COMPLETE", "> queue flowing", "> OPS NOMINAL" },
            { "> tests PASS {HEX}", "> ALERT CLEARED", "> resume_services" },
        };
        switch (beat) {
        case ScenarioBeat::rising:
            return rising;
        case ScenarioBeat::peak:
            return peak;
        case ScenarioBeat::resolution:
            return resolution;
        // Leaves the switch for the return below, which also covers a value outside the named
        // beats.
        case ScenarioBeat::clear:
            break;
        }
        return clear;
    }

    // The result refers into t, so t must outlive its use.
    const List& rowFor(const BeatTable& t, std::optional<ScenarioCategory> category)
    {
        switch (category.value_or(ScenarioCategory::alert)) {
        case ScenarioCategory::power:
            return t.power;
        case ScenarioCategory::security:
            return t.security;
        case ScenarioCategory::sensors:
            return t.sensors;
        case ScenarioCategory::comms:
            return t.comms;
        case ScenarioCategory::ops:
            return t.ops;
        // Alert has no member of its own in BeatTable and reads the row called other.
        case ScenarioCategory::alert:
            break;
        }
        return t.other;
    }

} // namespace

// A sensors story at its peak, for example, gets the three lines of peak.sensors. With the present
// tables a result holds three to five lines.
std::vector<std::string> lines(
    std::optional<ScenarioCategory> category, ScenarioBeat beat, const ScenarioParams& params)
{
    const List& row = rowFor(tableFor(beat), category);
    std::vector<std::string> out;
    out.reserve(row.size());
    for (auto line : row)
        out.push_back(FakeTelemetry::fill(line, params));
    return out;
}

std::vector<std::string> quickFix(std::optional<ScenarioCategory>, const ScenarioParams& params, RandomSource& random)
{
    // Each pair is an action followed by its confirmation, so the two must be picked together and
    // kept in order.
    static constexpr std::array<std::array<std::string_view, 2>, 4> sets { {
        { "> apply patch {CODE}", "> OK \u2014 {ARRAY} restored" },
        { "> reset {ARRAY} --soft", "> checksum {HEX} match" },
        { "> ack alert {CODE}", "> cleared by operator auto" },
        { "> sync {SECTOR}", "> delta=0 // done" },
    } };
    // The bound comes from the array, so an added set joins the draw by itself. A result of 1
    // picks the reset and checksum pair.
    const auto& set = sets[static_cast<std::size_t>(random.below(sets.size()))];
    return { FakeTelemetry::fill(set[0], params), FakeTelemetry::fill(set[1], params) };
}

} // namespace glimmer::ScenarioNarrative
