#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// User-perceived characters (extended grapheme clusters) of UTF-8 text, so
// that a typed line never shows half an em dash or splits an accented letter
// or a joined emoji. The tables cover the combining marks, joiners, variation
// selectors, emoji modifiers, regional-indicator flags and Hangul syllables
// that terminal texts can hold; every other character is a cluster of its own.
// Bytes that are not valid UTF-8 count one character each.
namespace glimmer::Grapheme {

// The byte offset where the cluster starting at `pos` ends; `text.size()` at
// or past the end.
std::size_t nextBoundary(std::string_view text, std::size_t pos);

std::size_t count(std::string_view text);

// Bytes taken by the first `clusters` clusters (the whole text when it has
// fewer).
std::size_t prefixBytes(std::string_view text, std::size_t clusters);

// The end offset of every cluster, in order; `out` is cleared first and keeps
// its storage.
void clusterEnds(std::string_view text, std::vector<std::size_t>& out);

} // namespace glimmer::Grapheme
