#pragma once

#include "Common/SharedEnums.hpp"

#include <initializer_list>

namespace glimmer {

// A set of focus widgets as a bit mask, ordered by code, allocation-free.
class FocusSet {
public:
    FocusSet() = default;
    FocusSet(std::initializer_list<FocusWidget> ws)
    {
        for (auto w : ws)
            insert(w);
    }
    void insert(FocusWidget w) { m_bits |= 1u << static_cast<int>(w); }
    bool contains(FocusWidget w) const { return (m_bits >> static_cast<int>(w)) & 1u; }
    bool empty() const { return m_bits == 0; }
    friend bool operator==(const FocusSet&, const FocusSet&) = default;

private:
    unsigned m_bits = 0;
};

} // namespace glimmer
