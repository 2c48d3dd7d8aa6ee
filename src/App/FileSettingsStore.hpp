#pragma once

#include "Engine/SettingsStore.hpp"

#include <filesystem>

namespace glimmer {

// `key=value` lines in one small file per user. Writes go to a temporary
// file in the same folder and are renamed over the old one, so two savers on
// two screens never leave a torn file; a damaged file reads as empty.
class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);
    // $XDG_CONFIG_HOME/glimmerdeck/defaults, or ~/.config/glimmerdeck/defaults.
    static std::filesystem::path defaultLocation();

    std::optional<std::string> stringForKey(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;

    const std::filesystem::path& file() const { return m_file; }

private:
    std::map<std::string, std::string> read() const;
    std::filesystem::path m_file;
};

} // namespace glimmer
