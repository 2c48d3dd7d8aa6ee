#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glimmer::installer {

// The Glimmerdeck entry in the `programs:` list of ~/.xscreensaver. The file
// belongs to the user and to the settings app: every byte outside our entry
// stays as it was, and a file we cannot read with confidence is not touched.
class XScreenSaverFile {
public:
    // `"Glimmerdeck"  <path> --root`, the path quoted for the shell when it
    // needs quoting; nothing when the path cannot be written into the file.
    static std::optional<std::string> entryFor(const std::filesystem::path& saver);

    // The new file contents with our entry pointing at `entry`: the entry
    // there gets the new name and path in place, keeping a leading "-" that
    // disables it and any flags the user gave it; otherwise one is added at
    // the end of the list. A missing file (`contents` empty optional)
    // becomes just the programs entry. Nothing when the contents cannot be
    // parsed with confidence; `problem` then says why ("line 3 ...").
    static std::optional<std::string> withEntry(
        const std::optional<std::string>& contents, std::string_view entry, std::string* problem = nullptr);

    // Reads the file (following a symbolic link), edits it and replaces it
    // atomically. False, leaving the file as it was, on any failure, with
    // the reason in `problem` when given.
    static bool install(const std::filesystem::path& file, std::string_view entry, std::string* problem = nullptr);
};

} // namespace glimmer::installer
