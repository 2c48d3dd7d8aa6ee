#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace glimmer {

// Appends JSON to a string the caller owns, so a string kept from line to
// line is reused rather than grown anew. Separators come by themselves; names
// and values are written in the order the caller gives them. JSON has no
// infinity or NaN: a number that is not finite is written as 0, so readers
// always find a number where one belongs.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out)
        : m_out(out)
    {
    }

    JsonWriter& beginObject() { return open('{'); }
    JsonWriter& endObject() { return close('}'); }
    JsonWriter& beginArray() { return open('['); }
    JsonWriter& endArray() { return close(']'); }

    // The name of the next member of the object being written.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& boolean(bool value);
    // The shortest text that reads back as the same double.
    JsonWriter& number(double value);
    // A fixed number of decimals, for figures read by people.
    JsonWriter& fixed(double value, int decimals);
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonWriter& integer(T value)
    {
        static_assert(sizeof(T) <= sizeof(std::int64_t));
        separate();
        char buf[24]; // any 64-bit integer with its sign
        auto result = std::to_chars(buf, buf + sizeof buf, value);
        m_out.append(buf, result.ptr);
        return *this;
    }

    // Members written elsewhere (by a writer given `members()`), added to the
    // object being written.
    JsonWriter& members(std::string_view written);
    // A writer for members only, with no braces around them: what `members`
    // takes.
    static JsonWriter membersOf(std::string& out);

    // The text between the quotes of a JSON string: quotes, backslashes and
    // control characters escaped, UTF-8 kept as it is.
    static void appendEscaped(std::string& out, std::string_view text);

private:
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    // A comma before every value but the first of its object or array, and
    // none after a name.
    void separate();

    std::string& m_out;
    // Whether the container at each depth has a value yet; deeper nesting than
    // this is not needed by anything written here.
    std::array<bool, 16> m_hasValue {};
    int m_depth = 0;
    bool m_afterKey = false;
};

} // namespace glimmer
