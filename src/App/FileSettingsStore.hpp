#pragma once

#include "Engine/SettingsStore.hpp"

#include <filesystem>
#include <thread>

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
    // Waits for a write still on its way to the disk.
    ~FileSettingsStore() override;
    FileSettingsStore(const FileSettingsStore&) = delete;
    FileSettingsStore& operator=(const FileSettingsStore&) = delete;
    // $XDG_CONFIG_HOME/glimmerdeck/defaults, or ~/.config/glimmerdeck/defaults.
    static std::filesystem::path defaultLocation();

    std::optional<std::string> stringForKey(std::string_view key) override;
    void setString(std::string_view key, std::string_view value) override;

    const std::filesystem::path& file() const { return m_file; }

    // For the display hosts: a write finishes on a thread of its own, so the
    // disk's flush (tens of milliseconds on a busy disk) does not hold up the
    // first frame. A read, the next write and the destructor wait for it.
    void writeInBackground(bool on) { m_background = on; }

    // The values of a file's contents; nothing when they are damaged (not
    // all `key=value` lines, control characters, too big).
    static std::optional<std::map<std::string, std::string>> parse(std::string_view contents);

private:
    enum class FileState { missing, read, damaged, unreadable };
    FileState read(std::map<std::string, std::string>& values) const;
    void write(const std::string& key, const std::string& value) const;
    void finishWrite();
    std::filesystem::path m_file;
    bool m_background = false;
    std::thread m_writer;
};

} // namespace glimmer
