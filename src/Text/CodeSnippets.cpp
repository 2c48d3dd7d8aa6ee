/*
 * Holds short mock code listings in eight styles and cuts them to length. fullBlock picks a
 * constant listing by language and, where the style has variants, by story category; trimBlock
 * copies it into owned strings, shortened, whole or followed by the rows from extensionLines. Both
 * calls need the same language for the added rows to suit the listing. Placeholders such as {CODE}
 * pass through untouched, so filling them is left to the caller. The returned spans view static
 * arrays and stay valid for the whole program.
 */
#include "Text/CodeSnippets.hpp"

#include "Common/RandomSource.hpp"

#include <algorithm>

namespace glimmer::CodeSnippets {

namespace {

    using Line = std::string_view;

    // Power and alert stories restore a bus, security stories seal off an
    // intruder, everything else gets a generic hotfix.
    constexpr std::array<Line, 11> restorePwrBusScript {
        R"(def restore_pwr_bus(bus="{ARRAY}", code="{CODE}"):)",
        R"(    load = read_sensor(bus))",
        R"(    if load > 0.8:)",
        R"(        shed_noncritical(bus))",
        R"(    table = LOAD_TABLE.copy())",
        R"(    table[code] = balance(load))",
        R"(    hotswap("pwr_router", table))",
        R"(    assert amp_ok(bus), "balance failed")",
        R"(    return {"status": "NOMINAL", "hex": "{HEX}"})",
        "",
        R"(restore_pwr_bus())",
    };

    // The stated size of these arrays must equal the number of rows. A larger one still compiles
    // but pads the end with empty views, which come out as blank lines.
    constexpr std::array<Line, 10> quarantineScript {
        R"(def quarantine_intrusion(src="{TARGET}"):)",
        R"(    session = firewall.lookup(src))",
        R"(    firewall.drop(src, zone="{SECTOR}"))",
        R"(    for key in keyring.active():)",
        R"(        key.rotate(seed="{HEX}"))",
        R"(    audit.log("quarantine", src, code="{CODE}"))",
        R"(    session.close())",
        R"(    return {"status": "SEALED", "trace": "{HEX2}"})",
        "",
        R"(quarantine_intrusion())",
    };

    // Raw literals let quotes stand unescaped, but a row with a closing parenthesis directly
    // before a double quote would end its literal early.
    constexpr std::array<Line, 7> hotfixScript {
        R"(def hotfix_module(name="{ARRAY}"):)",
        R"(    mod = registry.load(name))",
        R"(    patch = compile_fix("{CODE}"))",
        R"(    mod.hotswap(patch))",
        R"(    return mod.verify())",
        "",
        R"(hotfix_module())",
    };

    // The empty row separates the definition from the call below it. A brief cut skips it, so it
    // does not count toward that length.
    constexpr std::array<Line, 10> restorePwrTyped {
        R"(func restorePwr(bus: String = "{ARRAY}") -> Bool {)",
        R"(    let load = Sensors.read(bus))",
        R"(    guard load < 0.8 else { return shedLoad(bus) })",
        R"(    var table = LoadTable.current)",
        R"(    table["{CODE}"] = Balancer.balance(load))",
        R"(    PowerRouter.hotswap(table))",
        R"(    return Amp.check(bus))",
        R"(})",
        "",
        R"(restorePwr())",
    };

    // The shortest listing, with neither a blank row nor a call. A brief cut that wants five rows
    // gets just these four.
    constexpr std::array<Line, 4> hotfixTyped {
        R"(func hotfix(_ module: String = "{ARRAY}") throws {)",
        R"(    let patch = try Compiler.fix("{CODE}"))",
        R"(    try Hotload.apply(module, patch))",
        R"(})",
    };

    constexpr std::array<Line, 9> restoreBusProc {
        R"(int restore_bus(const char *bus) {)",
        R"(    double load = read_sensor(bus);)",
        R"(    if (load > 0.8) shed_noncritical(bus);)",
        R"(    route_set(bus, "{CODE}", balance(load));)",
        R"(    log_event("bus restored", "{HEX}");)",
        R"(    return amp_ok(bus) ? 0 : -1;)",
        R"(})",
        "",
        R"(restore_bus("{ARRAY}");)",
    };

    constexpr std::array<Line, 9> quarantineProc {
        R"(int quarantine(const char *src) {)",
        R"(    firewall_rule_t rule = { .src = src, .action = DROP };)",
        R"(    rules_insert(&rule, 0);)",
        R"(    rotate_keys("{CODE}");)",
        R"(    auth_db_dump(src, "/tmp/{HEX}");)",
        R"(    return seal_perimeter();)",
        R"(})",
        "",
        R"(quarantine("{TARGET}");)",
    };

    constexpr std::array<Line, 8> hotfixProc {
        R"(int hotfix_module(const char *mod) {)",
        R"(    patch_t *p = compile_fix("{CODE}");)",
        R"(    if (p == NULL) return -1;)",
        R"(    capture_trace("{HEX}");)",
        R"(    return hotload(mod, p);)",
        R"(})",
        "",
        R"(hotfix_module("{ARRAY}");)",
    };

    // The six leading spaces put each statement in column seven, where fixed-form Fortran expects
    // it, so the rows must not be trimmed on the left.
    constexpr std::array<Line, 10> restoreBusFixed {
        R"(      SUBROUTINE RESTORE_BUS(BUS, IERR))",
        R"(      CHARACTER*16 BUS)",
        R"(      REAL LOAD)",
        R"(      LOAD = SENSOR(BUS))",
        R"(      IF (LOAD .GT. 0.8) CALL SHED_LOAD(BUS))",
        R"(      CALL SET_ROUTE(BUS, '{CODE}'))",
        R"(      IERR = AMP_CHECK(BUS))",
        R"(      END)",
        "",
        R"(      CALL RESTORE_BUS('{ARRAY}', ISTAT))",
    };

    // Stops at END without a call, unlike the other two fixed-column listings.
    constexpr std::array<Line, 7> quarantineFixed {
        R"(      SUBROUTINE QUARANTINE(SRC, IERR))",
        R"(      CHARACTER*16 SRC)",
        R"(      CALL FW_DROP(SRC, '{SECTOR}'))",
        R"(      CALL ROTATE_KEYS('{CODE}'))",
        R"(      CALL AUDIT_LOG('{HEX}'))",
        R"(      IERR = SEAL_PERIMETER())",
        R"(      END)",
    };

    constexpr std::array<Line, 8> hotfixFixed {
        R"(      SUBROUTINE HOTFIX(MOD, IERR))",
        R"(      CHARACTER*16 MOD)",
        R"(      CALL CAPTURE_TRACE('{HEX}'))",
        R"(      CALL COMPILE_FIX('{CODE}'))",
        R"(      IERR = HOTLOAD(MOD))",
        R"(      END)",
        "",
        R"(      CALL HOTFIX('{ARRAY}', ISTAT))",
    };

    constexpr std::array<Line, 8> restorePwrResult {
        R"(fn restore_pwr(bus: &str) -> Result<(), Fault> {)",
        R"(    let load = sensors::read(bus)?;)",
        R"(    router::hotswap(bus, balance(load, "{CODE}"))?;)",
        R"(    amp::verify(bus).map_err(Fault::Amp)?;)",
        R"(    Ok(()))",
        R"(})",
        "",
        R"(restore_pwr("{ARRAY}").expect("bus restore");)",
    };

    constexpr std::array<Line, 7> restorePwrError {
        R"(func restorePwr(bus string) error {)",
        R"(    load := sensors.Read(bus))",
        R"(    router.Rebalance(bus, load, "{CODE}"))",
        R"(    return amp.Verify(bus))",
        R"(})",
        "",
        R"(restorePwr("{ARRAY}"))",
    };

    constexpr std::array<Line, 8> restoreEpsAsync {
        R"(async function restoreEps(bus = "{ARRAY}") {)",
        R"(    const load = await sensors.read(bus);)",
        R"(    await router.hotswap(bus, balance(load, "{CODE}"));)",
        R"(    console.log("eps restored", bus);)",
        R"(    return amp.verify(bus);)",
        R"(})",
        "",
        R"(restoreEps();)",
    };

    constexpr std::array<Line, 8> restoreEpsFun {
        R"(fun restoreEps(bus: String = "{ARRAY}"): Boolean {)",
        R"(    val load = Sensors.read(bus))",
        R"(    if (load > 0.8) shedNonCritical(bus))",
        R"(    Router.hotswap(bus, balance(load, "{CODE}")))",
        R"(    return Amp.check(bus))",
        R"(})",
        "",
        R"(restoreEps())",
    };

    // The leading empty row sets the addition off from the listing above it; the other two
    // extensions begin the same way.
    constexpr std::array<Line, 3> scriptExtension {
        "",
        R"(if __name__ == "__main__":)",
        R"(    logging.info("patch applied"))",
    };

    // Serves the fixed-column style as well as the brace style.
    constexpr std::array<Line, 3> procExtension {
        "",
        R"(/* verify checksum {HEX} */)",
        R"(return STATUS_OK;)",
    };

    // Goes to the five styles that extensionLines does not name.
    constexpr std::array<Line, 3> traceExtension {
        "",
        R"(// extended trace {HEX2})",
        R"(verify_checksum();)",
    };

    // The brace and fixed-column styles appear twice each.
    constexpr std::array<Language, 10> languageDraw { Language::braceProc, Language::braceProc, Language::fixedColumn,
        Language::fixedColumn, Language::indentScript, Language::typedFunc, Language::resultFn, Language::errorFunc,
        Language::asyncScript, Language::funDecl };

    // The order must follow the values of Language, because toString uses the value as an index. A
    // new style needs its name at the matching place.
    constexpr std::array<std::string_view, 8> languageNames { "indentScript", "typedFunc", "braceProc", "fixedColumn",
        "resultFn", "errorFunc", "asyncScript", "funDecl" };
    // Bound to the values of Length in the same way.
    constexpr std::array<std::string_view, 3> lengthNames { "brief", "whole", "extended" };

    // An empty optional equals neither value, so a missing category is not a power story here. In
    // a style with variants it gets the hotfix listing.
    bool isPowerStory(std::optional<ScenarioCategory> category)
    {
        return category == ScenarioCategory::power || category == ScenarioCategory::alert;
    }

    // Taking spans lets arrays of different lengths share one return type. The result views the
    // caller's array, so that array must have static lifetime.
    std::span<const Line> byCategory(std::optional<ScenarioCategory> category, std::span<const Line> power,
        std::span<const Line> security, std::span<const Line> other)
    {
        if (isPowerStory(category))
            return power;
        return category == ScenarioCategory::security ? security : other;
    }
}

// The value indexes the table directly, so l must be one of the eight named styles.
std::string_view toString(Language l) { return languageNames[static_cast<std::size_t>(l)]; }

// Reverses toString by comparing s with each name in turn. The match is exact, case included, so
// "BraceProc" gives nullopt.
std::optional<Language> languageFromString(std::string_view s)
{
    for (auto l : allLanguages)
        if (toString(l) == s)
            return l;
    return std::nullopt;
}

std::string_view toString(Length l) { return lengthNames[static_cast<std::size_t>(l)]; }

// Works like languageFromString: unknown or empty text gives nullopt rather than a default length.
std::optional<Length> lengthFromString(std::string_view s)
{
    for (auto l : allLengths)
        if (toString(l) == s)
            return l;
    return std::nullopt;
}

// Draws once over ten slots. With an even source, braceProc and fixedColumn each come up two times
// in ten and the other six styles once.
Language randomLanguage(RandomSource& random) { return languageDraw[random.below(languageDraw.size())]; }

// In braceProc, for example, a sensors story returns the eight rows of hotfixProc and a security
// story the nine of quarantineProc.
std::span<const std::string_view> fullBlock(Language language, std::optional<ScenarioCategory> category)
{
    switch (language) {
    case Language::indentScript:
        return byCategory(category, restorePwrBusScript, quarantineScript, hotfixScript);
    // Both arms are turned into spans because arrays of ten and of four rows are different types
    // with no common one.
    case Language::typedFunc:
        // No security listing in this style: security stories get the plain hotfix.
        return isPowerStory(category) ? std::span<const Line>(restorePwrTyped) : std::span<const Line>(hotfixTyped);
    case Language::braceProc:
        return byCategory(category, restoreBusProc, quarantineProc, hotfixProc);
    case Language::fixedColumn:
        return byCategory(category, restoreBusFixed, quarantineFixed, hotfixFixed);
    // This style and the three after it have a single listing each, so the category is ignored and
    // even a security story restores a bus.
    case Language::resultFn:
        return restorePwrResult;
    case Language::errorFunc:
        return restorePwrError;
    case Language::asyncScript:
        return restoreEpsAsync;
    case Language::funDecl:
        return restoreEpsFun;
    }
    // Reached only by a value outside the named languages.
    return hotfixScript;
}

std::span<const std::string_view> extensionLines(Language language)
{
    switch (language) {
    case Language::indentScript:
        return scriptExtension;
    case Language::braceProc:
    case Language::fixedColumn:
        return procExtension;
    default:
        return traceExtension;
    }
}

// Only a brief cut draws from random, and only an extended one looks at language. The other
// lengths therefore leave the random sequence where it was.
std::vector<std::string> trimBlock(
    std::span<const std::string_view> block, Length length, Language language, RandomSource& random)
{
    std::vector<std::string> out;
    switch (length) {
    case Length::brief: {
        // below(3) adds 0 to 2, so three to five rows are wanted.
        std::size_t wanted = 3 + static_cast<std::size_t>(random.below(3));
        for (auto line : block) {
            // Tested before a row is added, so the wanted count is never exceeded; a block that
            // runs out first gives fewer rows.
            if (out.size() == wanted)
                break;
            // Blank rows are passed over so that a short listing spends its few rows on code.
            if (!line.empty())
                out.emplace_back(line);
        }
        break;
    }
    case Length::whole:
        out.assign(block.begin(), block.end());
        break;
    case Length::extended: {
        auto ext = extensionLines(language);
        // Room for both parts is reserved first, so the insert need not reallocate.
        // restorePwrBusScript with its extension comes to 11 + 3 = 14 rows.
        out.reserve(block.size() + ext.size());
        out.assign(block.begin(), block.end());
        out.insert(out.end(), ext.begin(), ext.end());
        break;
    }
    }
    return out;
}

} // namespace glimmer::CodeSnippets
