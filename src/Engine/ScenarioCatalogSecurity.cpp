/*
 * Supplies the stories of break-ins and their defeat, in two lists that share the tag "security".
 * Each row moves from a suspicion, through a confirmed threat and the response to it, to a state
 * of being secure again. The commands and findings are display text only; nothing here touches a
 * network, a key or a process. The lists are joined to the catalogue separately, so the family
 * lies in two stretches with other stories between them.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// Joined second, so its six rows take places 8 to 13, right after the eight alert stories. The
// vector is the caller's own, and its strings are moved on into the catalogue.
std::vector<ScenarioDefinition> security()
{
    // Every row names the terminal among its three widgets, though not in the same slot, so the
    // order of widgets differs between stories and should be kept when a row is edited. {PCT}
    // serves as a bare number in "> RATE LIMIT {PCT}/s PER HOST", where the text around it makes
    // it a rate.
    return {
        { "IntrusionCounter", "INTRUSION {CODE}", "security", { 4, 9, 11, 4 },
            { F::banner, F::statusGrid, F::terminal }, { "> UNAUTH ACCESS ATTEMPT", "> SOURCE {HEX}" },
            { "> INTRUSION IN PROGRESS", "> LOCKOUT CASCADE" }, { "> QUARANTINE NODE {TRIPLE}", "> KEYS ROTATING" },
            { "> THREAT NEUTRALIZED", "> PERIMETER SECURE" }, "SECURE — THREAT CLEARED" },
        { "FirewallBreachSeal", "FW BREACH {SECTOR}", "security", { 3, 8, 10, 3 },
            { F::statusGrid, F::terminal, F::scanMap },
            { "> RULE HITS SPIKING ON {SECTOR}", "> UNKNOWN FLOW FROM {TARGET}" },
            { "> FIREWALL BREACH CONFIRMED", "> PERIMETER RULESET FAILING" },
            { "> SEALING PORTS ON {SECTOR}", "> RELOADING RULESET {HEX2}" },
            { "> FIREWALL ONLINE", "> PERIMETER SEALED — SECURE" }, "FIREWALL RESTORED" },
        { "AuthStormQuarantine", "AUTH STORM", "security", { 3, 7, 9, 3 }, { F::bars, F::terminal, F::banner },
            { "> AUTH REQUESTS SURGING", "> REJECTED LOGINS FROM {SECTOR}" },
            { "> AUTH SERVER OVERLOAD", "> CREDENTIAL STUFFING — CRITICAL" },
            { "> QUARANTINE SOURCE {TRIPLE}", "> RATE LIMIT {PCT}/s PER HOST" },
            { "> AUTH QUEUE CLEARED", "> LOGIN RATE OK" }, "AUTH STABILIZED" },
        { "SpoofSignalReject", "SPOOF {TARGET}", "security", { 4, 8, 9, 4 }, { F::radar, F::waveform, F::terminal },
            { "> SIGNATURE MISMATCH ON {TARGET}", "> BEACON {HEX2} OFF PROFILE" },
            { "> SPOOF CRITICAL: {TARGET}", "> BEACON AUTH FAILING" },
            { "> CROSS-CHECKING BEARING", "> DROPPING FORGED FRAMES" },
            { "> SPOOF SOURCE BLOCKED — OK", "> SIGNAL AUTH PASS" }, "SPOOF REJECTED" },
        { "KeyRotationEmergency", "KEY ROTATE {CODE}", "security", { 3, 6, 12, 4 },
            { F::terminal, F::arrays, F::statusGrid },
            { "> KEY {CODE} EXPOSURE SUSPECTED", "> SESSION KEYS NEAR EXPIRY" },
            { "> KEY COMPROMISE CRITICAL", "> REVOKING {CODE} — ALL SESSIONS" },
            { "> GENERATING KEYPAIR {HEX}", "> DISTRIBUTING TO {ARRAY}" },
            { "> ROTATION COMPLETE", "> NEW KEY {HEX2} ONLINE" }, "KEYS ROTATED" },
        { "DarkNetProbeTrace", "PROBE TRACE {HEX2}", "security", { 5, 9, 10, 4 }, { F::scanMap, F::terminal, F::radar },
            { "> PORT SWEEP FROM {HEX2}", "> PROBE PATTERN ON {SECTOR}" },
            { "> BREACH ATTEMPT VIA {TARGET}", "> RELAY CHAIN HIDING ORIGIN" },
            { "> BACKTRACING HOP {TRIPLE}", "> ORIGIN NEAR {COORD}" },
            { "> PROBE ORIGIN LOGGED — OK", "> TRACE {HEX2} COMPLETE" }, "PROBE TRACED" },
    };
}

// Adds three more "security" stories at places 46 to 48, between the engineering and systems
// extras. Together with the six above they make nine, found by their tag or id and not by one
// unbroken range.
std::vector<ScenarioDefinition> intrusionExtra()
{
    // RootkitHunt and CipherBreakAttempt are the only stories in the catalogue that use
    // letterRing, so removing both would leave that widget unused by it. In VirusIntrusion {HEX2}
    // names the virus in the title and in three of the four pairs, and differing values would seem
    // to describe different infections.
    return {
        { "VirusIntrusion", "VIRUS SIG {HEX2}", "security", { 4, 9, 12, 4 }, { F::terminal, F::statusGrid, F::banner },
            { "> SIGNATURE {HEX2} IN MAIL QUEUE", "> SELF-COPYING PROCESS SEEN" },
            { "> INFECTION SPREADING — CRITICAL", "> {PCT} NODES CARRY {HEX2}" },
            { "> ISOLATING INFECTED NODES", "> SCRUBBING IMAGE {HEX}" },
            { "> VIRUS {HEX2} PURGED — OK", "> RESCAN CLEAN — PASS" }, "VIRUS PURGED" },
        { "RootkitHunt", "ROOTKIT HUNT {CODE}", "security", { 5, 8, 11, 4 },
            { F::terminal, F::letterRing, F::statusGrid },
            { "> SYSCALL TABLE HASH DRIFT", "> HIDDEN PROCESS ON {TARGET}" },
            { "> ROOTKIT CONFIRMED — CRITICAL", "> KERNEL IMPLANT AT {HEX}" },
            { "> BOOTING CLEAN IMAGE", "> DIFFING MODULES {HEX2}" }, { "> ROOTKIT CLEARED", "> INTEGRITY CHECK PASS" },
            "ROOTKIT CLEARED" },
        { "CipherBreakAttempt", "CIPHER ATTACK {HEX}", "security", { 4, 8, 10, 3 },
            { F::letterRing, F::terminal, F::bars },
            { "> CHOSEN-PLAINTEXT PATTERN SEEN", "> ORACLE QUERIES FROM {TARGET}" },
            { "> CIPHER ATTACK — KEY AT RISK", "> SIDE CHANNEL LEAK — CRITICAL" },
            { "> ROTATING CIPHER SUITE", "> CLOSING ORACLE {HEX2}" }, { "> CIPHER SECURE", "> HANDSHAKE AUDIT PASS" },
            "CIPHER SECURE" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
