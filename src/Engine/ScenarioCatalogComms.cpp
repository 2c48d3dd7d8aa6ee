/*
 * Supplies the stories about links, traffic, buffers, indexes and telemetry, each tagged "comms".
 * Every row tells one incident in four pairs of lines, from early symptoms to recovery, and ends
 * with a short message. Nothing is computed or kept between calls; the rows are constants copied
 * into a new vector.
 */
#include "Engine/ScenarioCatalogLists.hpp"

namespace glimmer::ScenarioCatalogLists {

using F = FocusWidget;

// These six rows take places 26 to 31 in the catalogue, after the 8 + 6 + 6 + 6 stories of the
// four lists joined before it. Adding a row here moves the ops stories and all that follow, but
// leaves lookups by id as they were.
std::vector<ScenarioDefinition> comms()
{
    // Titles and closing messages hold no placeholders in this list; only the paired lines do.
    // Several lines contain a long dash, which takes three bytes in UTF-8, so byte length and
    // character count differ: "> CHANNEL CLEAN — OK" is 20 characters but 22 bytes.
    return {
        { "CommsDropRestore", "COMMS DROP", "comms", { 3, 8, 10, 4 }, { F::waveform, F::terminal, F::banner },
            { "> SIGNAL STRENGTH DROP", "> PACKET LOSS {PCT}%" }, { "> LINK DOWN", "> RETRIES EXHAUSTING" },
            { "> RECONNECT ATTEMPT", "> RE-KEY ENCRYPTION" }, { "> LINK RESTORED", "> ENCRYPTION OK" },
            "COMMS RESTORED" },
        { "ChannelNoiseFilter", "NOISE FILTER", "comms", { 4, 7, 9, 3 }, { F::waveform, F::bars, F::terminal },
            { "> NOISE FLOOR UP {PCT}%", "> SNR DROPPING ON {ARRAY}" },
            { "> CHANNEL NOISE CRITICAL", "> DECODER FAIL AT {FREQ}" },
            { "> NOTCH FILTER AT {FREQ}", "> ADAPTIVE EQ CONVERGING" },
            { "> CHANNEL CLEAN — OK", "> SNR BACK IN RANGE — PASS" }, "CHANNEL CLEAN" },
        { "PacketStormThrottle", "PACKET STORM", "comms", { 3, 7, 9, 3 }, { F::bars, F::statusGrid, F::terminal },
            { "> BROADCAST RATE CLIMBING", "> QUEUE DEPTH {PCT}% ON {ARRAY}" },
            { "> PACKET STORM — SWITCH OVERLOAD", "> CRITICAL: CONTROL PLANE STALLED" },
            { "> THROTTLING {SECTOR} UPLINKS", "> BREAKING LOOP AT PORT {HEX2}" },
            { "> TRAFFIC NORMAL — OK", "> QUEUES CLEARED" }, "TRAFFIC NORMAL" },
        { "DisplayBufferFlush", "DISPLAY BUFFER", "comms", { 3, 6, 10, 3 }, { F::arrays, F::terminal, F::gauge },
            { "> FRAME QUEUE BACKING UP", "> BUFFER {HEX2} AT {PCT}%" },
            { "> DISPLAY BUFFER OVERLOAD", "> FRAMES DROPPING ON {ARRAY}" },
            { "> FLUSHING STALE FRAMES", "> REALLOCATING {HEX2}" },
            { "> BUFFERS FLUSHED — OK", "> FRAME PACING COMPLETE" }, "BUFFERS FLUSHED" },
        { "ArchiveIndexRebuild", "ARCHIVE INDEX", "comms", { 4, 5, 14, 3 }, { F::bars, F::terminal, F::arrays },
            { "> INDEX QUERIES SLOWING", "> SEGMENT {HEX2} ORPHANED" },
            { "> INDEX CORRUPT — QUERIES FAIL", "> {PCT}% OF RECORDS UNREACHABLE" },
            { "> REBUILDING INDEX {PCT}%", "> REHASHING SEGMENT {HEX2}" },
            { "> INDEX REBUILD COMPLETE", "> ARCHIVE QUERIES OK" }, "INDEX REBUILT" },
        { "TelemetryGapFill", "TELEMETRY GAP", "comms", { 3, 7, 9, 3 }, { F::waveform, F::terminal, F::scanMap },
            { "> TELEMETRY GAP AT {TIME}", "> SAMPLES MISSING FROM {SECTOR}" },
            { "> TELEMETRY FEED FAILURE", "> BLIND FOR {MS}ms — CRITICAL" },
            { "> REQUESTING RESEND {HEX2}", "> INTERPOLATING {PCT}% OF GAP" },
            { "> TELEMETRY FILLED — OK", "> STREAM CONTINUITY PASS" }, "TELEMETRY FILLED" },
    };
}

} // namespace glimmer::ScenarioCatalogLists
