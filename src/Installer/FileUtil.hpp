#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace glimmer::installer {

// File operations that never leave a half-written file under the final
// name: data goes to a temporary file in the same folder, which is then
// renamed over the old one.
class FileUtil {
public:
    struct ReadResult {
        bool ok = false; // false: unreadable, not a regular file, or too big
        std::optional<std::string> contents; // empty when the file does not exist
        mode_t mode = 0;
        std::string problem; // why it was not read, for the user: "it is a folder"
    };
    // Never blocks on a FIFO or a device: the file is opened without waiting
    // and refused unless it is a regular file.
    static ReadResult readRegularFile(const std::filesystem::path& file);

    // `problem`, when given, receives why the file could not be replaced.
    static bool replaceAtomically(
        const std::filesystem::path& file, std::string_view data, mode_t mode, std::string* problem = nullptr);

    // "permission denied": strerror's text, as the end of a sentence.
    static std::string describeError(int error);

    // Copies `source` to `destination` through a temporary file, which gets
    // `mode` before it takes the final name. A running saver sees either the
    // old copy or the whole new one.
    static bool copyAtomically(
        const std::filesystem::path& source, const std::filesystem::path& destination, mode_t mode);
};

} // namespace glimmer::installer
