#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer {

// The one string per key that survives between runs (the last theme). Reads
// of a missing or damaged store give no value; writes that fail are ignored.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> stringForKey(std::string_view key) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
};

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<std::string> stringForKey(std::string_view key) override
    {
        auto it = m_values.find(std::string(key));
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }
    void setString(std::string_view key, std::string_view value) override
    {
        m_values[std::string(key)] = std::string(value);
    }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace glimmer
