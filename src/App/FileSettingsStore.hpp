#pragma once

#include "Engine/SettingsStore.hpp"

#include <filesystem>

namespace glimmer {

// `key=value` lines in one small file per user. Writes go to a temporary
// file in the same folder and are renamed over the old one, so two savers on
// two screens never leave a torn file; a damaged file reads as empty and is
// replaced by the next write. A file that cannot be read (no permission, not
// a regular file) is someone else's business: it reads as empty and is never
// written. A link to the file is followed, and the file it points to is
// replaced.
class FileSettingsStore final : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);
    // $XDG_CONFIG_HOME/glimmerdeck/defaults, or ~/.config/glimmerdeck/defaults.
    static std::filesystem::path defaultLocation();

    std::optional<std::string> stringForKey(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;

    const std::filesystem::path& file() const { return m_file; }

    // The values of a file's contents; nothing when they are damaged (not
    // all `key=value` lines, control characters, too big).
    static std::optional<std::map<std::string, std::string>> parse(std::string_view contents);

private:
    enum class FileState { missing, read, damaged, unreadable };
    FileState read(std::map<std::string, std::string>& values) const;
    std::filesystem::path m_file;
};

} // namespace glimmer
