/*
 * Supplies two further lists that widen families begun elsewhere, rather than forming families of
 * their own. The tag inside each row says where the story belongs, and one list mixes several
 * tags, so neither the function's name nor its place in the catalogue can stand in for it. The two
 * lists do not follow each other there: the intrusion extras are joined between them. Both
 * functions return constants in a new vector and share no state.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// Its eight rows follow the 38 stories of the first six lists, so they take places 38 to 45. The
// caller empties the returned vector by moving from it, which is why the rows must be rebuilt on
// each call and not kept in a static.
std::vector<ScenarioDefinition> engineeringExtra()
{
    // The first five rows are tagged "power" and the last three "ops"; a new row needs its own
    // tag, whatever its neighbours carry. Two widgets appear nowhere else in the catalogue:
    // progressLadder in PowerDrainCascade and ledGrid in DoorlockStuck. Dropping either row would
    // leave that widget without a story. Units stand outside the braces, as in {PRESS}kPa and
    // {TEMP}C, so a filled-in value has to be the bare number or the unit would show twice.
    return {
        { "PowerSurgeEvent", "POWER SURGE {SECTOR}", "power", { 3, 7, 9, 3 }, { F::bars, F::gauge, F::terminal },
            { "> TRANSIENT ON {SECTOR} FEED", "> LINE VOLTAGE +{PCT}%" },
            { "> SURGE OVERLOAD ON {ARRAY}", "> SUPPRESSORS FAILING" },
            { "> CLAMPING SURGE AT {ARRAY}", "> SHUNTING EXCESS TO GROUND" },
            { "> SURGE CLEARED", "> FEED {SECTOR} OK" }, "SURGE CLEARED" },
        { "PowerDrainCascade", "POWER DRAIN {ARRAY}", "power", { 4, 8, 10, 4 },
            { F::gauge, F::bars, F::progressLadder }, { "> UNEXPLAINED DRAW ON {ARRAY}", "> RESERVE DOWN TO {PCT}%" },
            { "> DRAIN CASCADE — CRITICAL", "> {ARRAY} LOADS FAILING" },
            { "> ISOLATING PARASITIC LOAD", "> CUTTING BRANCH {CODE}" },
            { "> DRAIN ISOLATED — OK", "> RESERVE RECOVERY COMPLETE" }, "DRAIN STOPPED" },
        { "GeneratorFailure", "GENERATOR FAULT {CODE}", "power", { 4, 9, 11, 4 }, { F::gauge, F::terminal, F::arrays },
            { "> GEN {CODE} OUTPUT SAGGING", "> EXCITER CURRENT UNSTABLE" },
            { "> GENERATOR {CODE} FAILURE", "> CRITICAL: SPINNING RESERVE LOW" },
            { "> STARTING STANDBY GENERATOR", "> SYNCING TO BUS AT {FREQ}" },
            { "> STANDBY GEN ONLINE", "> LOAD TRANSFER COMPLETE" }, "GEN FAILOVER OK" },
        { "CoreOverheat", "CORE OVERHEAT {TEMP}C", "power", { 3, 9, 11, 4 }, { F::gauge, F::waveform, F::banner },
            { "> CORE TEMP {TEMP}C AND CLIMBING", "> COOLANT DELTA NARROWING" },
            { "> CORE OVERHEAT CRITICAL", "> OVERLOAD TRIP AT {TEMP}C" },
            { "> EMERGENCY COOLANT INJECTION", "> THROTTLING CORE OUTPUT" },
            { "> CORE COOLED — OK", "> CORE TEMP CHECK PASS" }, "CORE COOLED" },
        { "CoolingFailure", "COOLING FAIL {SECTOR}", "power", { 3, 8, 10, 3 }, { F::gauge, F::bars, F::terminal },
            { "> CHILLER {CODE} SHORT-CYCLING", "> {SECTOR} INLET AT {TEMP}C" },
            { "> COOLING FAILURE IN {SECTOR}", "> RACK TEMPS CRITICAL" },
            { "> BRINGING UP CHILLER B", "> OPENING CROSS-CONNECT {CODE}" },
            { "> COOLING ONLINE", "> {SECTOR} TEMPS OK" }, "COOLING RESTORED" },
        { "PressureOverload", "PRESSURE {PRESS}kPa", "ops", { 3, 7, 9, 3 }, { F::gauge, F::statusGrid, F::terminal },
            { "> LINE PRESSURE {PRESS}kPa RISING", "> RELIEF VALVE {CODE} STICKING" },
            { "> PRESSURE OVERLOAD — CRITICAL", "> BURST DISC RATING EXCEEDED" },
            { "> BLEEDING LINE DOWN", "> RESEATING VALVE {CODE}" }, { "> PRESSURE NORMAL — OK", "> RELIEF TEST PASS" },
            "PRESSURE NORMAL" },
        { "DoorlockFailure", "DOORLOCK FAULT {CODE}", "ops", { 3, 8, 9, 3 }, { F::statusGrid, F::gauge, F::terminal },
            { "> DOORLOCK {CODE} NOT RESPONDING", "> BOLT SENSOR DISAGREES" },
            { "> LOCK ACTUATOR FAIL {CODE}", "> {SECTOR} ACCESS UNCONTROLLED" },
            { "> CYCLING ACTUATOR POWER", "> MANUAL BOLT DRIVE ENGAGED" },
            { "> DOORLOCK {CODE} SECURE", "> BOLT POSITION OK" }, "DOORLOCK SECURE" },
        { "DoorlockStuck", "DOORLOCK STUCK {SECTOR}", "ops", { 4, 7, 10, 3 },
            { F::statusGrid, F::terminal, F::ledGrid },
            { "> DOOR {SECTOR} NOT RELEASING", "> LATCH CURRENT {PCT}% HIGH" },
            { "> RELEASE FAIL — DOOR JAMMED", "> EGRESS BLOCKED — CRITICAL" },
            { "> PULSING LATCH SOLENOID", "> BACKDRIVING BOLT {PCT}%" },
            { "> LOCK RELEASED — OK", "> DOOR {SECTOR} CYCLE COMPLETE" }, "LOCK RELEASED" },
    };
}

// Joined last, so its six rows take places 49 to 54 and close a catalogue of 55. A story added at
// the end of this list is the one addition that moves no existing story to another place.
std::vector<ScenarioDefinition> systemsExtra()
{
    // Tags change from row to row here: two "alert", then "power", "ops", "comms" and "ops" again.
    // One placeholder may also name different things within a story. In DiskFailure {ARRAY} is the
    // failed array throughout, while {HEX} and {HEX2} in MemoryCorrupt mark an address and a page,
    // so the two names must not be merged when the text is edited.
    return {
        { "MemoryCorrupt", "MEM CORRUPT {HEX}", "alert", { 3, 8, 11, 4 }, { F::arrays, F::terminal, F::bars },
            { "> ECC CORRECTIONS AT {HEX}", "> BIT FLIPS ON {ARRAY}" },
            { "> UNCORRECTABLE ECC — FATAL", "> PAGE {HEX2} CORRUPT" },
            { "> RETIRING PAGE {HEX2}", "> RELOADING FROM MIRROR" },
            { "> MEMORY SCRUB COMPLETE", "> ECC COUNTERS CLEARED" }, "MEMORY CLEAN" },
        { "DiskFailure", "DISK FAIL {ARRAY}", "alert", { 4, 8, 12, 4 }, { F::arrays, F::bars, F::terminal },
            { "> SMART WARNING {CODE}", "> READ LATENCY {MS}ms ON {ARRAY}" },
            { "> DISK FAIL IN {ARRAY}", "> ARRAY DEGRADED — CRITICAL" },
            { "> HOT SPARE ATTACHED", "> RESILVERING {PCT}%" }, { "> RESILVER COMPLETE", "> {ARRAY} REDUNDANCY OK" },
            "DISK REBUILT" },
        { "CoolantConduitLeak", "COOLANT LEAK {SECTOR}", "power", { 4, 9, 10, 4 },
            { F::waveform, F::gauge, F::scanMap }, { "> FLOW MISMATCH IN {SECTOR}", "> MOISTURE SENSOR {CODE} WET" },
            { "> COOLANT LEAK — CRITICAL", "> CONDUIT SEAL FAILING" },
            { "> CLOSING ISOLATION VALVES", "> PATCHING CONDUIT {TRIPLE}" },
            { "> CONDUIT SEALED — OK", "> LOOP PRESSURE TEST PASS" }, "CONDUIT SEALED" },
        { "IsolationMountGlitch", "MOUNT GLITCH", "ops", { 3, 7, 9, 3 }, { F::gauge, F::waveform, F::terminal },
            { "> MOUNT {CODE} JITTER {MS}ms", "> ISOLATOR GAIN DRIFTING" },
            { "> MOUNT CONTROL FAIL", "> VIBRATION BLEEDING INTO {SECTOR}" },
            { "> RESETTING MOUNT CONTROLLER", "> RETUNING ISOLATOR GAIN" },
            { "> MOUNTS STABLE — OK", "> ISOLATION CHECK PASS" }, "MOUNTS STABLE" },
        { "FramebufferDesync", "FRAMEBUFFER DESYNC", "comms", { 3, 6, 10, 3 }, { F::arrays, F::waveform, F::terminal },
            { "> VSYNC DRIFT {MS}ms", "> TEARING ON HEAD {CODE}" },
            { "> FRAMEBUFFER SYNC FAILURE", "> SCANOUT CRITICAL — FRAMES LOST" },
            { "> RESETTING SCANOUT CLOCK", "> REALIGNING HEAD {CODE}" },
            { "> OUTPUT SYNCED — OK", "> VSYNC LOCK COMPLETE" }, "OUTPUT SYNCED" },
        { "CraneBeamFault", "CRANE FAULT {CODE}", "ops", { 4, 7, 9, 3 }, { F::gauge, F::scanMap, F::terminal },
            { "> CRANE {CODE} LOAD SWAY", "> BEAM ENCODER SKIPPING" },
            { "> CRANE BEAM FAULT — CRITICAL", "> BRAKE HOLD FAIL AT {PCT}% LOAD" },
            { "> LOWERING LOAD TO CRADLE", "> RECALIBRATING BEAM ENCODER" },
            { "> CRANE LOCKED — OK", "> BEAM CHECK PASS" }, "CRANE LOCKED" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
