/*
 * Supplies the stories of things seen at a distance: contacts, stray signals, hazards and maps,
 * all tagged "sensors". Each row leads from a first reading to a settled result through four
 * ordered pairs of lines. The rows are independent constants, and the function keeps nothing
 * between calls.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// Its six rows take places 20 to 25, between the power and comms stories. The order of rows here
// is the order they have in the catalogue, since the join appends them one by one without sorting.
std::vector<ScenarioDefinition> sensors()
{
    // A placeholder's name does not fix its unit. {MS} is followed by ms in "> INTERCEPT WINDOW
    // {MS}ms" but by m in "> HOLDING {MS}m CLEARANCE", where a value of 40 reads as a distance of
    // 40m. The value filled in must therefore be a bare number. GhostSignalDetect is the one row
    // in this list without the terminal among its widgets.
    return {
        { "SensorSweepLock", "SWEEP LOCK {TARGET}", "sensors", { 5, 8, 8, 4 }, { F::radar, F::scanMap, F::terminal },
            { "> LONG RANGE SWEEP", "> CONTACT CANDIDATE" }, { "> TARGET LOCK {TARGET}", "> TRACKING SOLUTION" },
            { "> CLASSIFYING...", "> ID CONFIDENCE {PCT}%" }, { "> LOCK RELEASED", "> TRACK ARCHIVED" },
            "TRACK COMPLETE" },
        { "LongRangeContactClassify", "CONTACT {TARGET}", "sensors", { 4, 9, 10, 4 },
            { F::radar, F::terminal, F::statusGrid }, { "> FAINT RETURN AT {COORD}", "> CONTACT {TARGET} ACQUIRED" },
            { "> CONTACT PROFILE UNKNOWN", "> CLASSIFIER FAIL — NO MATCH" },
            { "> MATCHING SIGNATURE {HEX2}", "> CONFIDENCE {PCT}% AND RISING" },
            { "> CLASSIFICATION COMPLETE", "> CONTACT {TARGET} CLEARED" }, "CONTACT CLASSIFIED" },
        { "GhostSignalDetect", "GHOST SIGNAL", "sensors", { 5, 9, 9, 4 }, { F::waveform, F::radar, F::banner },
            { "> UNEXPLAINED PEAK AT {FREQ}", "> NO EMITTER ON RECORD" },
            { "> GHOST SIGNAL — FILTERS FAIL", "> SIGNAL HOPPING — CRITICAL" },
            { "> TRIANGULATING FROM 3 ARRAYS", "> PINNING EMITTER {HEX2}" },
            { "> SIGNAL TRACKED — OK", "> EMITTER ENTRY COMPLETE" }, "SIGNAL TRACKED" },
        { "HostileTrackAbort", "TRACK ABORT {CODE}", "sensors", { 3, 7, 8, 3 }, { F::scanMap, F::banner, F::terminal },
            { "> TRACK {CODE} CLOSING FAST", "> HEADING CHANGE ON {TARGET}" },
            { "> HOSTILE TRACK — CRITICAL", "> INTERCEPT WINDOW {MS}ms" },
            { "> ABORTING TRACK {CODE}", "> JAMMING RETURN PATH" },
            { "> THREAT CLEARED", "> TRACK {CODE} CLOSED — OK" }, "THREAT CLEARED" },
        { "SensorHazardAvoid", "SENSOR HAZARD {SECTOR}", "sensors", { 4, 8, 9, 4 },
            { F::scanMap, F::gauge, F::terminal }, { "> DEBRIS FIELD NEAR {SECTOR}", "> PATH CONFIDENCE {PCT}%" },
            { "> COLLISION RISK CRITICAL", "> AVOIDANCE SOLVER FAILING" },
            { "> PLOTTING DETOUR", "> HOLDING {MS}m CLEARANCE" }, { "> PATH CLEAR — OK", "> HAZARD {SECTOR} PASSED" },
            "PATH CLEAR" },
        { "TopoMapRebuild", "TOPOLOGY MAP {SECTOR}", "sensors", { 5, 6, 12, 4 }, { F::scanMap, F::bars, F::terminal },
            { "> MAP TILES STALE IN {SECTOR}", "> ELEVATION GAPS {PCT}%" },
            { "> TOPOLOGY INDEX CORRUPT — FAIL", "> NAVIGATION MAP CRITICAL" },
            { "> RESAMPLING GRID {TRIPLE}", "> STITCHING TILES {PCT}%" },
            { "> TOPOLOGY MAP COMPLETE", "> NAV DATA OK" }, "MAP COMPLETE" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
