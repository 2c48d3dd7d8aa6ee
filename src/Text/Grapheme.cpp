/*
 * Finds where each cluster of UTF-8 text ends by walking forward and asking, for each neighbouring
 * pair of code points, whether they belong together. decode turns bytes into a break property
 * through propertyOf, which searches a sorted table; nextBoundary applies the joining rules to the
 * previous and current property, with a little extra memory for emoji sequences and flags. The
 * other public functions repeat nextBoundary from offset 0. No state survives a call, and since
 * the rules look only forward, a position passed in has to be the start of a cluster.
 */
#include "Text/Grapheme.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace glimmer::Grapheme {

namespace {

    // The classes that the joining rules tell apart. other is the answer for a code point that the
    // table does not list; it joins only through its neighbour, for example when a mark follows it
    // or a prepend character comes before it.
    enum class Prop : std::uint8_t {
        other,
        cr,
        lf,
        control,
        extend,
        zwj,
        regionalIndicator,
        prepend,
        spacingMark,
        hangulL,
        hangulV,
        hangulT,
        hangulLV,
        hangulLVT,
        pictographic,
    };

    // A closed interval: both lo and hi carry the property, so a single code point is written with
    // lo equal to hi.
    struct Range {
        char32_t lo;
        char32_t hi;
        Prop prop;
    };

    // Sorted, non-overlapping. Scripts the wall never shows are left out; their
    // characters then stand alone, which costs only a cursor that lingers a frame.
    constexpr std::array ranges = std::to_array<Range>({
        { 0x0000, 0x0009, Prop::control },
        { 0x000A, 0x000A, Prop::lf },
        { 0x000B, 0x000C, Prop::control },
        { 0x000D, 0x000D, Prop::cr },
        { 0x000E, 0x001F, Prop::control },
        { 0x007F, 0x009F, Prop::control },
        { 0x00A9, 0x00A9, Prop::pictographic },
        { 0x00AD, 0x00AD, Prop::control },
        { 0x00AE, 0x00AE, Prop::pictographic },
        { 0x0300, 0x036F, Prop::extend },
        { 0x0483, 0x0489, Prop::extend },
        { 0x0591, 0x05BD, Prop::extend },
        { 0x05BF, 0x05BF, Prop::extend },
        { 0x05C1, 0x05C2, Prop::extend },
        { 0x05C4, 0x05C5, Prop::extend },
        { 0x05C7, 0x05C7, Prop::extend },
        { 0x0600, 0x0605, Prop::prepend },
        { 0x0610, 0x061A, Prop::extend },
        { 0x061C, 0x061C, Prop::control },
        { 0x064B, 0x065F, Prop::extend },
        { 0x0670, 0x0670, Prop::extend },
        { 0x06D6, 0x06DC, Prop::extend },
        { 0x06DD, 0x06DD, Prop::prepend },
        { 0x06DF, 0x06E4, Prop::extend },
        { 0x06E7, 0x06E8, Prop::extend },
        { 0x06EA, 0x06ED, Prop::extend },
        { 0x070F, 0x070F, Prop::prepend },
        { 0x0711, 0x0711, Prop::extend },
        { 0x0730, 0x074A, Prop::extend },
        { 0x07A6, 0x07B0, Prop::extend },
        { 0x07EB, 0x07F3, Prop::extend },
        { 0x0900, 0x0902, Prop::extend },
        { 0x0903, 0x0903, Prop::spacingMark },
        { 0x093A, 0x093A, Prop::extend },
        { 0x093B, 0x093B, Prop::spacingMark },
        { 0x093C, 0x093C, Prop::extend },
        { 0x093E, 0x0940, Prop::spacingMark },
        { 0x0941, 0x0948, Prop::extend },
        { 0x0949, 0x094C, Prop::spacingMark },
        { 0x094D, 0x094D, Prop::extend },
        { 0x094E, 0x094F, Prop::spacingMark },
        { 0x0951, 0x0957, Prop::extend },
        { 0x0962, 0x0963, Prop::extend },
        { 0x0981, 0x0981, Prop::extend },
        { 0x0982, 0x0983, Prop::spacingMark },
        { 0x09BC, 0x09BC, Prop::extend },
        { 0x09BE, 0x09BE, Prop::extend },
        { 0x09BF, 0x09C0, Prop::spacingMark },
        { 0x09C1, 0x09C4, Prop::extend },
        { 0x09C7, 0x09C8, Prop::spacingMark },
        { 0x09CB, 0x09CC, Prop::spacingMark },
        { 0x09CD, 0x09CD, Prop::extend },
        { 0x09D7, 0x09D7, Prop::extend },
        { 0x09E2, 0x09E3, Prop::extend },
        { 0x0E31, 0x0E31, Prop::extend },
        { 0x0E33, 0x0E33, Prop::spacingMark },
        { 0x0E34, 0x0E3A, Prop::extend },
        { 0x0E47, 0x0E4E, Prop::extend },
        { 0x0EB1, 0x0EB1, Prop::extend },
        { 0x0EB3, 0x0EB3, Prop::spacingMark },
        { 0x0EB4, 0x0EBC, Prop::extend },
        { 0x0EC8, 0x0ECE, Prop::extend },
        { 0x0F71, 0x0F7E, Prop::extend },
        { 0x0F80, 0x0F84, Prop::extend },
        { 0x1100, 0x115F, Prop::hangulL },
        { 0x1160, 0x11A7, Prop::hangulV },
        { 0x11A8, 0x11FF, Prop::hangulT },
        { 0x180E, 0x180E, Prop::control },
        { 0x1AB0, 0x1ACE, Prop::extend },
        { 0x1DC0, 0x1DFF, Prop::extend },
        { 0x200B, 0x200B, Prop::control },
        { 0x200C, 0x200C, Prop::extend },
        { 0x200D, 0x200D, Prop::zwj },
        { 0x200E, 0x200F, Prop::control },
        { 0x2028, 0x202E, Prop::control },
        { 0x203C, 0x203C, Prop::pictographic },
        { 0x2049, 0x2049, Prop::pictographic },
        { 0x2060, 0x206F, Prop::control },
        { 0x20D0, 0x20F0, Prop::extend },
        { 0x2122, 0x2122, Prop::pictographic },
        { 0x2139, 0x2139, Prop::pictographic },
        { 0x2194, 0x2199, Prop::pictographic },
        { 0x21A9, 0x21AA, Prop::pictographic },
        { 0x231A, 0x231B, Prop::pictographic },
        { 0x2328, 0x2328, Prop::pictographic },
        { 0x2388, 0x2388, Prop::pictographic },
        { 0x23CF, 0x23CF, Prop::pictographic },
        { 0x23E9, 0x23F3, Prop::pictographic },
        { 0x23F8, 0x23FA, Prop::pictographic },
        { 0x24C2, 0x24C2, Prop::pictographic },
        { 0x25AA, 0x25AB, Prop::pictographic },
        { 0x25B6, 0x25B6, Prop::pictographic },
        { 0x25C0, 0x25C0, Prop::pictographic },
        { 0x25FB, 0x25FE, Prop::pictographic },
        { 0x2600, 0x2605, Prop::pictographic },
        { 0x2607, 0x2612, Prop::pictographic },
        { 0x2614, 0x2685, Prop::pictographic },
        { 0x2690, 0x2705, Prop::pictographic },
        { 0x2708, 0x2712, Prop::pictographic },
        { 0x2714, 0x2714, Prop::pictographic },
        { 0x2716, 0x2716, Prop::pictographic },
        { 0x271D, 0x271D, Prop::pictographic },
        { 0x2721, 0x2721, Prop::pictographic },
        { 0x2728, 0x2728, Prop::pictographic },
        { 0x2733, 0x2734, Prop::pictographic },
        { 0x2744, 0x2744, Prop::pictographic },
        { 0x2747, 0x2747, Prop::pictographic },
        { 0x274C, 0x274C, Prop::pictographic },
        { 0x274E, 0x274E, Prop::pictographic },
        { 0x2753, 0x2755, Prop::pictographic },
        { 0x2757, 0x2757, Prop::pictographic },
        { 0x2763, 0x2767, Prop::pictographic },
        { 0x2795, 0x2797, Prop::pictographic },
        { 0x27A1, 0x27A1, Prop::pictographic },
        { 0x27B0, 0x27B0, Prop::pictographic },
        { 0x27BF, 0x27BF, Prop::pictographic },
        { 0x2934, 0x2935, Prop::pictographic },
        { 0x2B05, 0x2B07, Prop::pictographic },
        { 0x2B1B, 0x2B1C, Prop::pictographic },
        { 0x2B50, 0x2B50, Prop::pictographic },
        { 0x2B55, 0x2B55, Prop::pictographic },
        { 0x2CEF, 0x2CF1, Prop::extend },
        { 0x2DE0, 0x2DFF, Prop::extend },
        { 0x302A, 0x302F, Prop::extend },
        { 0x3030, 0x3030, Prop::pictographic },
        { 0x303D, 0x303D, Prop::pictographic },
        { 0x3099, 0x309A, Prop::extend },
        { 0x3297, 0x3297, Prop::pictographic },
        { 0x3299, 0x3299, Prop::pictographic },
        { 0xA960, 0xA97C, Prop::hangulL },
        { 0xD7B0, 0xD7C6, Prop::hangulV },
        { 0xD7CB, 0xD7FB, Prop::hangulT },
        { 0xFB1E, 0xFB1E, Prop::extend },
        { 0xFE00, 0xFE0F, Prop::extend },
        { 0xFE20, 0xFE2F, Prop::extend },
        { 0xFEFF, 0xFEFF, Prop::control },
        { 0xFF9E, 0xFF9F, Prop::extend },
        { 0xFFF0, 0xFFFB, Prop::control },
        { 0x1F000, 0x1F0FF, Prop::pictographic },
        { 0x1F10D, 0x1F10F, Prop::pictographic },
        { 0x1F12F, 0x1F12F, Prop::pictographic },
        { 0x1F16C, 0x1F171, Prop::pictographic },
        { 0x1F17E, 0x1F17F, Prop::pictographic },
        { 0x1F18E, 0x1F18E, Prop::pictographic },
        { 0x1F191, 0x1F19A, Prop::pictographic },
        { 0x1F1AD, 0x1F1E5, Prop::pictographic },
        { 0x1F1E6, 0x1F1FF, Prop::regionalIndicator },
        { 0x1F201, 0x1F20F, Prop::pictographic },
        { 0x1F21A, 0x1F21A, Prop::pictographic },
        { 0x1F22F, 0x1F22F, Prop::pictographic },
        { 0x1F232, 0x1F23A, Prop::pictographic },
        { 0x1F23C, 0x1F23F, Prop::pictographic },
        { 0x1F249, 0x1F3FA, Prop::pictographic },
        { 0x1F3FB, 0x1F3FF, Prop::extend },
        { 0x1F400, 0x1F53D, Prop::pictographic },
        { 0x1F546, 0x1F64F, Prop::pictographic },
        { 0x1F680, 0x1F6FF, Prop::pictographic },
        { 0x1F774, 0x1F77F, Prop::pictographic },
        { 0x1F7D5, 0x1F7FF, Prop::pictographic },
        { 0x1F80C, 0x1F80F, Prop::pictographic },
        { 0x1F848, 0x1F84F, Prop::pictographic },
        { 0x1F85A, 0x1F85F, Prop::pictographic },
        { 0x1F888, 0x1F88F, Prop::pictographic },
        { 0x1F8AE, 0x1F8FF, Prop::pictographic },
        { 0x1F90C, 0x1F93A, Prop::pictographic },
        { 0x1F93C, 0x1F945, Prop::pictographic },
        { 0x1F947, 0x1FAFF, Prop::pictographic },
        { 0x1FC00, 0x1FFFD, Prop::pictographic },
        { 0xE0000, 0xE001F, Prop::control },
        { 0xE0020, 0xE007F, Prop::extend },
        { 0xE0100, 0xE01EF, Prop::extend },
    });

    // Checks that each interval is the right way round and starts after the previous one ends.
    // Touching intervals such as 0x0009 and 0x000A pass; a shared code point does not.
    constexpr bool sortedAndDisjoint()
    {
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (ranges[i].lo > ranges[i].hi)
                return false;
            if (i > 0 && ranges[i - 1].hi >= ranges[i].lo)
                return false;
        }
        return true;
    }
    // An entry added out of order stops the build here; otherwise the search would quietly return
    // wrong properties for some characters.
    static_assert(sortedAndDisjoint(), "the property table is searched by bisection");

    // Finds the one interval that could hold the code point and then checks its upper end, so gaps
    // in the table come out as other.
    Prop propertyOf(char32_t cp)
    {
        // Precomposed Hangul syllables are computed rather than listed. They come in groups of 28,
        // one without a trailing consonant followed by 27 with one: 0xAC00 is LV, 0xAC01 to 0xAC1B
        // are LVT, and 0xAC1C is LV again.
        if (cp >= 0xAC00 && cp <= 0xD7A3)
            return (cp - 0xAC00) % 28 == 0 ? Prop::hangulLV : Prop::hangulLVT;
        // Gives the first interval that starts after cp, so the one before it is the only
        // candidate. For 0x2014 that is the entry at 0x2028; the step back lands on 0x200E to
        // 0x200F, which ends too early, and the answer is other.
        auto it
            = std::upper_bound(ranges.begin(), ranges.end(), cp, [](char32_t c, const Range& r) { return c < r.lo; });
        // Keeps the step back from leaving the array. With a first entry that starts at 0 this
        // cannot happen, but it would if the table began higher.
        if (it == ranges.begin())
            return Prop::other;
        --it;
        return cp <= it->hi ? it->prop : Prop::other;
    }

    // One code point from `pos`, advancing it. A byte that does not start a
    // well-formed sequence is consumed alone and reads as a control, so it stands
    // as a cluster of its own.
    Prop decode(std::string_view s, std::size_t& pos)
    {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
        // The caller must pass a pos inside the text; there is no check before this read.
        unsigned char b0 = byte(pos);
        if (b0 < 0x80) {
            ++pos;
            return propertyOf(b0);
        }
        int extra;
        char32_t cp;
        // Bounds for the second byte only. They are narrowed below for the lead bytes where the
        // full continuation range would let in ill-formed sequences.
        unsigned char lo = 0x80, hi = 0xBF;
        // Leads 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes,
        // which UTF-8 forbids.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            cp = b0 & 0x0F;
            // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one
            // above 0x9F would encode a surrogate.
            if (b0 == 0xE0)
                lo = 0xA0;
            else if (b0 == 0xED)
                hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            cp = b0 & 0x07;
            // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
            // would pass 0x10FFFF, the last code point.
            if (b0 == 0xF0)
                lo = 0x90;
            else if (b0 == 0xF4)
                hi = 0x8F;
        } else {
            ++pos;
            return Prop::control;
        }
        // The sequence would run past the end. Only the lead byte is consumed, so a text ending in
        // E2 80 yields two clusters, one for each stray byte.
        if (pos + static_cast<std::size_t>(extra) >= s.size()) {
            ++pos;
            return Prop::control;
        }
        for (int i = 1; i <= extra; ++i) {
            unsigned char b = byte(pos + static_cast<std::size_t>(i));
            unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
            // pos has not moved yet, so advancing by one drops just the lead byte. The byte that
            // failed is read afresh next time and may start a valid character.
            if (b < min || b > max) {
                ++pos;
                return Prop::control;
            }
            // Each continuation byte adds six bits. For E2 80 94 the value goes from 0x2 to 0x80
            // to 0x2014, the em dash.
            cp = (cp << 6) | (b & 0x3F);
        }
        pos += static_cast<std::size_t>(extra) + 1;
        return propertyOf(cp);
    }

    // The classes that break on both sides. CR followed by LF is the exception, so nextBoundary
    // has to test that pair before calling this.
    bool isControlLike(Prop p) { return p == Prop::control || p == Prop::cr || p == Prop::lf; }

}

// Decodes the first code point, then keeps taking the next one while a rule joins it to the one
// before. It returns the offset of the first code point that does not join. For "e" followed by
// U+0301 (bytes 65 CC 81) the mark joins and the result is 3. Any pos inside the text moves
// forward by at least one byte, which the loops in the functions below rely on to finish.
std::size_t nextBoundary(std::string_view text, std::size_t pos)
{
    const std::size_t n = text.size();
    if (pos >= n)
        return n;
    // Plain ASCII next to plain ASCII always breaks, except inside CR LF.
    auto b0 = static_cast<unsigned char>(text[pos]);
    // A non-ASCII next byte has to take the long way even after a plain letter, because it may
    // begin a combining mark that belongs to that letter.
    if (b0 < 0x80 && b0 != '\r' && (pos + 1 == n || static_cast<unsigned char>(text[pos + 1]) < 0x80))
        return pos + 1;

    std::size_t at = pos;
    Prop prev = decode(text, at);
    bool pictographicRun = prev == Prop::pictographic; // Extended_Pictographic Extend*
    bool joinedPictograph = false; // ... followed by a ZWJ
    int regionalCount = prev == Prop::regionalIndicator ? 1 : 0;
    while (at < n) {
        // Decoding moves next and leaves at alone, so at still marks the start of this code point
        // if it turns out to belong to the next cluster.
        std::size_t next = at;
        Prop p = decode(text, next);
        bool join;
        // The first matching rule wins, so the order matters. CR LF comes before the control test,
        // which would split it; the control test comes before the mark and prepend rules, so a
        // combining mark after a line feed starts its own cluster instead of sticking to the line
        // break. The Hangul tests allow leading consonants, then vowels, then trailing consonants,
        // never backwards.
        if (prev == Prop::cr && p == Prop::lf)
            join = true;
        else if (isControlLike(prev) || isControlLike(p))
            join = false;
        else if (prev == Prop::hangulL
            && (p == Prop::hangulL || p == Prop::hangulV || p == Prop::hangulLV || p == Prop::hangulLVT))
            join = true;
        else if ((prev == Prop::hangulLV || prev == Prop::hangulV) && (p == Prop::hangulV || p == Prop::hangulT))
            join = true;
        else if ((prev == Prop::hangulLVT || prev == Prop::hangulT) && p == Prop::hangulT)
            join = true;
        else if (p == Prop::extend || p == Prop::zwj || p == Prop::spacingMark)
            join = true;
        else if (prev == Prop::prepend)
            join = true;
        else if (prev == Prop::zwj && p == Prop::pictographic && joinedPictograph)
            join = true;
        else if (prev == Prop::regionalIndicator && p == Prop::regionalIndicator && regionalCount % 2 == 1)
            join = true;
        else
            join = false;
        if (!join)
            return at;

        // Has to be set before pictographicRun is updated, as it needs to know whether a
        // pictograph with optional extend characters stood right before this joiner. In U+1F468
        // U+200D U+1F469 the joiner sets it and the second emoji then joins; after a letter and a
        // joiner it stays false and the emoji starts a new cluster.
        joinedPictograph = p == Prop::zwj && pictographicRun;
        // An extend character such as a skin tone keeps the run alive, while a joiner ends it. A
        // pictograph joined after that joiner starts a new run, so longer emoji chains hold
        // together.
        pictographicRun = p == Prop::pictographic || (p == Prop::extend && pictographicRun);
        // Counts the indicators in a row so that flags pair up. The second joins at count 1, and
        // the third meets count 2 and breaks, so four indicators make two flags. Starting in the
        // middle of a pair would shift all the pairs after it.
        regionalCount = p == Prop::regionalIndicator ? regionalCount + 1 : 0;
        prev = p;
        at = next;
    }
    return n;
}

// Walks the whole text, so the cost grows with its length. Empty text gives 0, and CR LF counts as
// one.
std::size_t count(std::string_view text)
{
    std::size_t clusters = 0;
    for (std::size_t pos = 0; pos < text.size(); pos = nextBoundary(text, pos))
        ++clusters;
    return clusters;
}

// Zero clusters gives 0. The walk starts from the beginning on every call; where many prefixes of
// one text are needed, clusterEnds yields them all in a single walk.
std::size_t prefixBytes(std::string_view text, std::size_t clusters)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < clusters && pos < text.size(); ++i)
        pos = nextBoundary(text, pos);
    return pos;
}

// The offsets rise strictly and the last one is the size of the text; empty text leaves out empty.
// Element i equals prefixBytes for i + 1 clusters: "e", U+0301 and "x" together give 3 and 4.
void clusterEnds(std::string_view text, std::vector<std::size_t>& out)
{
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        pos = nextBoundary(text, pos);
        out.push_back(pos);
    }
}

} // namespace glimmer::Grapheme
