#pragma once

#include "Common/ScenarioParams.hpp"

#include <span>
#include <string>
#include <string_view>

namespace glimmer {

class RandomSource;

// Plausible, meaningless technical text: blobs, codes, coordinates, the
// values that fill `{KEY}` placeholders, and the ambient log lines.
namespace FakeTelemetry {

    // The fictional network that shows up now and then in place of the usual
    // targets and realms; fixed so that every mention agrees with the others.
    inline constexpr std::string_view networkDomain = "DECKOPS.INTERNAL";
    inline constexpr std::string_view networkRelayHost = "RELAY-04.DECKOPS.INTERNAL";
    inline constexpr std::string_view networkGatewayHost = "GW-EDGE-01.DECKOPS.INTERNAL";
    inline constexpr std::string_view networkGatewayHostLower = "gw-edge-01.deckops.internal";
    inline constexpr std::string_view networkNodeHost = "node-17.deckops.internal";
    inline constexpr std::string_view networkCoreHost = "core-02.deckops.internal";

    // Upper-case hexadecimal digits; a length below 1 gives the empty string.
    std::string hexBlob(RandomSource& random, int length);
    std::string tripleCode(RandomSource& random);
    // The fixed four-character codes that `{CODE}` is filled from.
    std::span<const std::string_view> codes();
    std::string coordinate(RandomSource& random);
    std::string timestamp(RandomSource& random);

    // One fresh value for each of the 18 placeholder keys.
    ScenarioParams randomParams(RandomSource& random);

    // Replaces every `{KEY}` whose key is in `params`; other braced tokens stay as
    // written.
    std::string fill(std::string_view text, const ScenarioParams& params);

    std::string ambientLogLine(RandomSource& random);

} // namespace FakeTelemetry
} // namespace glimmer
