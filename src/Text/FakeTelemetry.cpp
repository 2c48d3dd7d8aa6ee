/*
 * Makes up technical-looking text from random draws and sets it into templates. The word tables
 * and small formatters feed randomParams, which draws one complete set of placeholder values; fill
 * then swaps those values into a template, and ambientLogLine chains the two into a finished line.
 * Nothing but constant tables is kept between calls, so the text depends on the RandomSource
 * passed in, and the order of the draws is part of the result: moving one changes what the later
 * ones receive.
 */
#include "Text/FakeTelemetry.hpp"

#include "Common/RandomSource.hpp"

#include <array>
#include <cctype>
#include <cstdio>

namespace glimmer::FakeTelemetry {

namespace {

    constexpr std::array<std::string_view, 10> targets { "HOST-ALPHA", "GHOST-ECHO", "DRIFT-NODE", "PROBE-17",
        "ENDPOINT-UNK", "SENSOR-K", "SIGNAL-X", "NODE-R9", "SHADOW-4", "PULSE-WAVE" };
    constexpr std::array<std::string_view, 10> sectors { "ZONE 99", "ZONE 82", "ZONE 70", "BAY 12-A", "RACK 441",
        "GRID 7B", "ZONE OMEGA", "FLOOR 3", "WING 2", "CORE-DELTA" };
    constexpr std::array<std::string_view, 15> codeList { "A7F2", "9C01", "EE44", "B31D", "0F9A", "C385", "71BE",
        "D0A6", "3F91", "201A", "589C", "0AA6", "PI57", "XR22", "NQ88" };
    constexpr std::array<std::string_view, 6> arrays { "A_ARRAY", "B_ARRAY", "C_ARRAY", "PWR_BUS", "IO_BUF",
        "COM_LINK" };
    constexpr std::array<std::string_view, 14> ops { "INIT", "SCAN", "LOCK", "REROUTE", "PURGE", "FLUSH", "ALIGN",
        "SYNC", "QUARANTINE", "REBUILD", "HANDSHAKE", "VERIFY", "STABILIZE", "TRACE" };
    constexpr std::array<std::string_view, 11> jargon { "THERMAL", "CEREBRATION", "BACKPLANE", "INERTIAL", "TELEMETRY",
        "PARITY", "FRAMEBUFFER", "CLOCKDOMAIN", "ROUTING", "AUTHTOKEN", "PWRFLOW" };

    // N comes from the array type, so the draw follows the table when entries are added or
    // removed. The table must not be empty, as there would be no index to draw.
    template <std::size_t N> std::string pickFrom(RandomSource& random, const std::array<std::string_view, N>& list)
    {
        return std::string(list[static_cast<std::size_t>(random.below(N))]);
    }

    std::string integerIn(RandomSource& random, std::int64_t a, std::int64_t b)
    {
        return std::to_string(random.uniformInt(a, b));
    }

} // namespace

// The span points at the same static table that CODE and GATEWAY are drawn from, so it stays valid
// for the whole run.
std::span<const std::string_view> codes() { return codeList; }

std::string hexBlob(RandomSource& random, int length)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    // The draw stops at 16 because the array has a 17th element, the terminating zero, which must
    // not end up in the text.
    for (int i = 0; i < length; ++i)
        s.push_back(digits[random.below(16)]);
    return s;
}

std::string tripleCode(RandomSource& random)
{
    std::string s;
    for (int i = 0; i < 3; ++i)
        s.push_back(static_cast<char>('A' + random.below(26)));
    return s;
}

std::string coordinate(RandomSource& random)
{
    double lat = random.uniform(-90, 90);
    double lon = random.uniform(-180, 180);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f, %.7f", lat, lon);
    return buf;
}

std::string timestamp(RandomSource& random)
{
    auto h = random.uniformInt(0, 23);
    auto m = random.uniformInt(0, 59);
    auto s = random.uniformInt(0, 59);
    auto c = random.uniformInt(0, 99);
    char buf[32];
    // The casts match the int that %d reads, whatever width the draws have. Zero padding keeps the
    // text at 11 characters, as in 07:05:09:42.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%02d", int(h), int(m), int(s), int(c));
    return buf;
}

ScenarioParams randomParams(RandomSource& random)
{
    // Drawn once and used for TARGET, REALM and GATEWAY, so a set names the fictional network in
    // all three or in none of them.
    bool network = random.uniformInt(0, 30) == 0;
    ScenarioParams p;
    p["SECTOR"] = pickFrom(random, sectors);
    std::string code = pickFrom(random, codeList);
    p["CODE"] = code;
    p["ARRAY"] = pickFrom(random, arrays);
    p["TARGET"] = network ? std::string(networkRelayHost) : pickFrom(random, targets);
    p["OP"] = pickFrom(random, ops);
    p["WORD"] = pickFrom(random, jargon);
    p["HEX"] = hexBlob(random, 8);
    p["HEX2"] = hexBlob(random, 6);
    p["TRIPLE"] = tripleCode(random);
    p["COORD"] = coordinate(random);
    p["TIME"] = timestamp(random);
    p["PCT"] = integerIn(random, 12, 99);
    p["TEMP"] = integerIn(random, 28, 97);
    p["PRESS"] = integerIn(random, 40, 180);
    p["MS"] = integerIn(random, 4, 120);
    char freq[32];
    std::snprintf(freq, sizeof freq, "%.2f", random.uniform(100, 200));
    p["FREQ"] = freq;
    p["REALM"] = network ? std::string(networkDomain) : "NET-" + tripleCode(random);
    if (network) {
        p["GATEWAY"] = std::string(networkGatewayHostLower);
    } else {
        // A draw of its own, so the gateway seldom carries the same code as CODE. A7F2 becomes
        // gw-a7f2.local.
        std::string lower = pickFrom(random, codeList);
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        p["GATEWAY"] = "gw-" + lower + ".local";
    }
    return p;
}

std::string fill(std::string_view text, const ScenarioParams& params)
{
    // One pass over the text: values hold no braces, so a replaced value can
    // never form a new token.
    std::string out;
    // The 16 spare bytes are only a head start for values longer than their tokens; the string
    // still grows when needed.
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find('{', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            // Without a closing brace no token can follow, so the rest is copied as it stands,
            // brace included.
            out.append(text.substr(open));
            break;
        }
        // In "> {SECTOR} STANDBY" open is 2 and close is 9, which gives the six characters SECTOR;
        // the scan resumes at 10.
        std::string_view key = text.substr(open + 1, close - open - 1);
        if (key.find('{') != std::string_view::npos) {
            // "{{KEY}": the first brace is plain text; look again from the next.
            out.push_back('{');
            i = open + 1;
            continue;
        }
        auto it = params.find(std::string(key));
        if (it != params.end())
            out.append(it->second);
        else
            out.append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    return out;
}

std::string ambientLogLine(RandomSource& random)
{
    // Each key used here must be one that randomParams sets, since fill would leave an unknown one
    // visible in its braces.
    static const std::array<std::string, 8> base { "> SYSTEM_OK {CODE}/{HEX2}", "> LINK NOMINAL // LATENCY {MS}ms",
        "> {ARRAY} CHECKSUM {HEX}", "> HEARTBEAT {TIME}", "> {OP}_{TRIPLE} QUEUED", "> TELEMETRY STREAM {PCT}%",
        "> {SECTOR} STANDBY", "> FREQ {FREQ} MHz STABLE" };
    static const std::array<std::string, 4> network { "> ROUTE ACTIVE // " + std::string(networkGatewayHost),
        "> BACKBONE ORIGIN: " + std::string(networkNodeHost) + " // {MS}ms",
        "> REALM SYNC // " + std::string(networkDomain) + " [VALID]",
        "> PEER DAEMON: " + std::string(networkCoreHost) + " // ONLINE" };

    bool withNetwork = random.uniformInt(0, 24) == 0;
    std::size_t count = withNetwork ? base.size() + network.size() : base.size();
    // The two tables act as one list with base first: when count is 12, index 7 is the last base
    // line and index 8 is network[0]. Allowing the network lines therefore does not force one.
    auto index = static_cast<std::size_t>(random.below(count));
    const std::string& tpl = index < base.size() ? base[index] : network[index - base.size()];
    return fill(tpl, randomParams(random));
}

} // namespace glimmer::FakeTelemetry
