/*
 * Supplies the stories about feeds, cooling, the core and its mounts, all tagged "power". A row
 * carries everything its story needs, from the name it is found by to the message it ends on, and
 * refers to no other row. That lets rows be edited, added or removed one at a time, as long as
 * each keeps the same order of values.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// Takes places 14 to 19, after eight alert and six security stories. Since the catalogue is
// assembled only once, on first use, changing what this returns later in a run would have no
// effect on it.
std::vector<ScenarioDefinition> power()
{
    // Only PowerBusReroute has a placeholder in its title; the other five titles are shown the
    // same each time. That row also uses {ARRAY} twice, first for the bus whose voltage dips and
    // then for the one the load is routed through. A single value per story would make both lines
    // name the same array.
    return {
        { "PowerOverload", "POWER OVERLOAD", "power", { 3, 8, 11, 4 }, { F::gauge, F::bars, F::banner },
            { "> POWER DRAW SPIKE", "> BUS {ARRAY} HOT" }, { "> OVERLOAD CRITICAL", "> BREAKER TRIP RISK" },
            { "> LOAD SHEDDING", "> REROUTE PWR BUS" }, { "> POWER NOMINAL", "> BREAKERS RESET" }, "POWER STABILIZED" },
        { "CoolantLoopRestore", "COOLANT LOOP", "power", { 4, 7, 10, 4 }, { F::gauge, F::waveform, F::terminal },
            { "> COOLANT FLOW DOWN {PCT}%", "> LOOP PRESSURE {PRESS}kPa" },
            { "> COOLANT PUMP FAILURE", "> LOOP TEMP {TEMP}C — CRITICAL" },
            { "> STARTING STANDBY PUMP", "> PURGING AIR FROM LOOP" }, { "> COOLANT FLOW OK", "> STANDBY PUMP ONLINE" },
            "COOLANT RESTORED" },
        { "ReactorStabilize", "CORE STABILIZE", "power", { 5, 10, 12, 5 }, { F::waveform, F::gauge, F::banner },
            { "> CORE OUTPUT OSCILLATING", "> FLUX VARIANCE {PCT}%" },
            { "> CORE INSTABILITY CRITICAL", "> OUTPUT SWING — OVERLOAD RISK" },
            { "> INSERTING DAMPING RODS", "> TRIMMING FIELD TO {FREQ}" },
            { "> CORE OUTPUT STABLE — OK", "> OSCILLATION CLEARED" }, "CORE STABILIZED" },
        { "BatteryFailover", "BATTERY FAILOVER", "power", { 3, 6, 9, 3 }, { F::bars, F::statusGrid, F::terminal },
            { "> MAIN FEED SAGGING ON {ARRAY}", "> UPS TRANSFER ARMED" },
            { "> MAIN FEED FAIL — ON BATTERY", "> RESERVE AT {PCT}% AND FALLING" },
            { "> TRANSFERRING LOAD TO BANK B", "> SYNCING FEED PHASE" },
            { "> MAIN FEED ONLINE", "> BATTERY RECHARGE OK" }, "POWER FEED OK" },
        { "PowerBusReroute", "PWR REROUTE {SECTOR}", "power", { 4, 7, 10, 3 }, { F::scanMap, F::arrays, F::terminal },
            { "> BUS {ARRAY} VOLTAGE DIP", "> {SECTOR} FEED UNSTABLE" },
            { "> BUS SEGMENT FAILING IN {SECTOR}", "> CRITICAL LOADS AT RISK" },
            { "> OPENING TIE BREAKER {CODE}", "> ROUTING VIA {ARRAY}" }, { "> REROUTE COMPLETE", "> {SECTOR} FEED OK" },
            "PWR REROUTED" },
        { "VibrationDamperAlign", "VIBE ALIGN", "power", { 4, 8, 9, 4 }, { F::gauge, F::waveform, F::terminal },
            { "> HARMONIC AT {FREQ} DETECTED", "> DAMPER {CODE} OUT OF PHASE" },
            { "> RESONANCE CRITICAL", "> MOUNT STRESS {PCT}% OVER LIMIT" },
            { "> RETUNING DAMPER ARRAY", "> SHIFTING PHASE {MS}ms" },
            { "> RESONANCE CLEARED", "> DAMPERS ALIGNED — OK" }, "DAMPERS ALIGNED" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
