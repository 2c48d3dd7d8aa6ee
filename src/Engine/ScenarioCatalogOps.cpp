/*
 * Supplies the stories of running a site: scans, hatches, air, cargo and job queues, all tagged
 * "ops". Each row is fixed text and settings, with its four pairs of lines read in order from the
 * first sign to the closing state. The function only builds and returns them; choosing a story and
 * filling in its braced words is left to the code that uses the catalogue.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// The six rows take places 32 to 37. They are not the only "ops" stories: the two engineering and
// systems extras add three and two more, so gathering the family means testing the tag of every
// story, not taking this range.
std::vector<ScenarioDefinition> ops()
{
    // {PCT} is not always a percentage in these lines. "> BAY SEAL FAIL" aside, "> ANOMALIES
    // {PCT}" and "> {PCT} ITEMS UNACCOUNTED" use it as a plain count, while other lines write the
    // % sign themselves, so the value put in must not bring its own sign.
    return {
        { "ZoneScanComplete", "ZONE SCAN {SECTOR}", "ops", { 5, 6, 12, 4 }, { F::radar, F::scanMap, F::terminal },
            { "> INITIATING ZONE SCAN", "> {SECTOR} QUEUED" }, { "> DEEP SCAN ACTIVE", "> ANOMALIES {PCT}" },
            { "> CATALOGING HITS", "> TAGGING {TRIPLE}" }, { "> SCAN COMPLETE", "> REPORT FILED" }, "SCAN COMPLETE" },
        { "AccessClampCycle", "ACCESS CLAMP", "ops", { 4, 7, 9, 3 }, { F::gauge, F::statusGrid, F::terminal },
            { "> CLAMP {CODE} NOT SEATING", "> HATCH CYCLE HELD AT {PCT}%" },
            { "> CLAMP FAIL ON {SECTOR}", "> ACCESS SEAL CRITICAL" },
            { "> CYCLING CLAMP {CODE}", "> RESEATING LATCH ARMS" }, { "> CLAMP LOCKED — OK", "> ACCESS SECURE" },
            "ACCESS SECURE" },
        { "LifeSupportRecycle", "LIFE SUPPORT", "ops", { 4, 7, 10, 4 }, { F::gauge, F::bars, F::terminal },
            { "> CO2 SCRUBBER EFFICIENCY {PCT}%", "> CABIN PRESSURE {PRESS}kPa" },
            { "> SCRUBBER BED FAILURE", "> CO2 LEVEL CRITICAL IN {SECTOR}" },
            { "> SWITCHING TO SCRUBBER BED B", "> CYCLING {SECTOR} AIR" },
            { "> ATMOSPHERE NOMINAL — OK", "> SCRUBBER CYCLE COMPLETE" }, "ATMO NOMINAL" },
        { "LoadingBayDepressWarn", "LOADING BAY", "ops", { 3, 8, 9, 4 }, { F::banner, F::statusGrid, F::terminal },
            { "> BAY PRESSURE DROPPING", "> OUTER DOOR SEAL AT {PCT}%" },
            { "> DEPRESSURIZATION — CRITICAL", "> BAY SEAL FAIL AT {PRESS}kPa" },
            { "> SEALING INNER DOORS", "> REPRESSURIZING BAY {PCT}%" }, { "> BAY SECURE", "> PRESSURE HOLD OK" },
            "BAY SECURE" },
        { "CargoManifestAudit", "CARGO AUDIT", "ops", { 4, 5, 11, 3 }, { F::arrays, F::terminal, F::statusGrid },
            { "> MANIFEST {HEX2} MISMATCH", "> {PCT} ITEMS UNACCOUNTED" },
            { "> SEAL CHECK FAIL ON LOT {TRIPLE}", "> MANIFEST INTEGRITY CRITICAL" },
            { "> RESCANNING LOT {TRIPLE}", "> RECONCILING {ARRAY} LEDGER" },
            { "> AUDIT PASSED", "> MANIFEST {HEX2} OK" }, "AUDIT PASSED" },
        { "ScheduleConflictResolve", "SCHED CONFLICT", "ops", { 3, 6, 9, 3 }, { F::terminal, F::statusGrid, F::bars },
            { "> JOB {CODE} OVERLAPS WINDOW", "> QUEUE CONTENTION ON {ARRAY}" },
            { "> SCHEDULER DEADLOCK — FAIL", "> CRITICAL JOBS MISSING SLOTS" },
            { "> REORDERING QUEUE {TRIPLE}", "> SHIFTING {CODE} BY {MS}ms" },
            { "> CONFLICTS CLEARED", "> JOB QUEUE OK" }, "SCHEDULE CLEAR" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
