/*
 * Supplies the stories in which a machine fault is found and put right, as plain data built afresh
 * on each call. A row holds a name, a title, a family tag, four numbers, three widgets, four pairs
 * of text lines and a closing message. The pairs run in order from the first signs, through the
 * crisis and the repair, to the all clear. Braced words such as {CODE} are still literal text in
 * the rows returned, not values.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// The result is a new vector each time, and the catalogue depends on that: it moves the stories
// out, which would strip a shared vector of its text. The eight rows take places 0 to 7 in the
// catalogue, so a ninth would push every later list along and security() would begin at 9 instead
// of 8.
std::vector<ScenarioDefinition> alertRepair()
{
    // Values meet their fields by position alone, so two pairs swapped by mistake can still
    // compile and tell the story out of order. Repeated placeholders tie a row together: in the
    // first one {CODE} stands in the title, the first pair, the last pair and the closing message,
    // and the story reads as one only if all four show the same value.
    return {
        { "SystemAlertRepair", "SYSTEM ALERT {CODE}", "alert", { 4, 8, 10, 4 }, { F::banner, F::terminal, F::gauge },
            { "> ANOMALY DETECTED IN {ARRAY}", "> ALERT CODE {CODE} RAISED" },
            { "> CRITICAL: {WORD} FAULT", "> MANUAL OVERRIDE LOCKED" },
            { "> AUTO-REPAIR ENGAGED", "> PATCH {HEX} APPLYING" }, { "> REPAIR COMPLETE", "> ALERT {CODE} CLEARED" },
            "ALERT CLEARED — {CODE}" },
        { "CascadeFailureContain", "CASCADE FAULT {SECTOR}", "alert", { 5, 9, 12, 4 },
            { F::arrays, F::statusGrid, F::terminal },
            { "> FAULT PROPAGATING FROM {SECTOR}", "> {ARRAY} ERROR RATE CLIMBING" },
            { "> CASCADE FAILURE: {PCT}% OF NODES", "> DEPENDENCY CHAIN CRITICAL" },
            { "> ISOLATING {SECTOR}", "> FIREBREAK AT NODE {TRIPLE}" },
            { "> CONTAINMENT COMPLETE", "> {SECTOR} BACK ONLINE" }, "CONTAINMENT SUCCESS" },
        { "MemoryLeakPurge", "MEM LEAK {HEX2}", "alert", { 3, 7, 9, 3 }, { F::bars, F::terminal, F::gauge },
            { "> HEAP GROWTH {PCT}% OVER BASELINE", "> LEAK SUSPECT AT {HEX2}" },
            { "> HEAP EXHAUSTION CRITICAL", "> ALLOC FAILURES IN {ARRAY}" },
            { "> PURGING ORPHAN BLOCKS", "> COMPACTING HEAP SEGMENT {HEX2}" },
            { "> HEAP RECLAIMED — OK", "> LEAK {HEX2} CLEARED" }, "MEMORY STABILIZED" },
        { "KernelPanicRecover", "KERNEL EVENT {CODE}", "alert", { 4, 10, 11, 5 },
            { F::terminal, F::banner, F::statusGrid }, { "> SCHEDULER STALL {MS}ms", "> WATCHDOG MISSED HEARTBEAT" },
            { "> KERNEL PANIC {CODE}", "> FATAL TRAP AT {HEX}" },
            { "> WARM RESTART OF CORE SERVICES", "> REPLAYING JOURNAL {HEX2}" },
            { "> KERNEL {CODE} ONLINE", "> SELF-TEST PASS" }, "KERNEL RECOVERED" },
        { "SensorDesyncRecal", "SENSOR DESYNC {SECTOR}", "alert", { 4, 7, 10, 4 },
            { F::radar, F::waveform, F::terminal }, { "> SENSOR SKEW {MS}ms IN {SECTOR}", "> TIMESTAMPS OUT OF ORDER" },
            { "> SENSOR FUSION FAILING", "> CRITICAL: TRACKS DIVERGING" },
            { "> RESYNC TO MASTER CLOCK", "> RECALIBRATING {ARRAY}" },
            { "> SENSORS IN SYNC — OK", "> CALIBRATION COMPLETE" }, "SENSORS RECALIBRATED" },
        { "ClockDriftCorrect", "CLOCK DRIFT {MS}ms", "alert", { 3, 6, 8, 3 }, { F::gauge, F::terminal, F::arrays },
            { "> TIMEBASE DRIFT {MS}ms", "> TIME PEER {CODE} DISAGREES" },
            { "> CLOCK DOMAIN FAILURE", "> CRITICAL: {WORD} OUT OF STEP" },
            { "> SLEWING CLOCK TO REFERENCE", "> DISCIPLINING OSCILLATOR" },
            { "> DRIFT 0ms — LOCK OK", "> TIMEBASE LOCK COMPLETE" }, "TIMEBASE LOCKED" },
        { "ArrayParityRebuild", "PARITY {ARRAY}", "alert", { 4, 8, 14, 4 }, { F::arrays, F::bars, F::terminal },
            { "> PARITY MISMATCH ON {ARRAY}", "> STRIPE {HEX2} UNREADABLE" },
            { "> PARITY FAIL: ARRAY DEGRADED", "> CRITICAL: NO REDUNDANCY LEFT" },
            { "> REBUILDING STRIPES", "> RECOMPUTING PARITY BLOCKS" }, { "> {ARRAY} PARITY OK", "> REBUILD COMPLETE" },
            "PARITY REBUILT" },
        { "ThermalThrottleRecover", "THERMAL {TEMP}C", "alert", { 3, 8, 10, 4 }, { F::gauge, F::bars, F::banner },
            { "> CORE TEMP {TEMP}C RISING", "> FAN CURVE AT MAXIMUM" },
            { "> THERMAL LIMIT CRITICAL", "> THROTTLING TO {PCT}% CLOCK" },
            { "> MIGRATING LOAD OFF HOT CORES", "> COOLANT PUMPS AT FULL FLOW" },
            { "> THERMAL MARGIN OK", "> THROTTLE RELEASE COMPLETE" }, "COOLING NOMINAL" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
