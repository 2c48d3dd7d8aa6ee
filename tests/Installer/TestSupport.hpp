#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace glimmer::installer::test {

// A folder under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& contents);

// A stand-in tool: a script that appends "<name> <arguments>" to `log` and
// exits with `status`.
std::filesystem::path makeStandIn(
    const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& log, int status);

// The lines a stand-in log holds (empty when nothing ran).
std::vector<std::string> logLines(const std::filesystem::path& log);

} // namespace glimmer::installer::test
