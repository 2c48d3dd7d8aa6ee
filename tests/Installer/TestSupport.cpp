/*
 * Gives the installer tests a scratch folder and raw byte file helpers. makeStandIn writes a shell
 * script through writeFile, each run of the script appends one line to a log, and logLines reads
 * that log back through readFile.
 */
#include "TestSupport.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimmer::installer::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "glimmer-installer-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error code overload reports file errors here instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream data;
    // A file that cannot be opened adds nothing, so the result is an empty string.
    data << in.rdbuf();
    return data.str();
}

void writeFile(const std::filesystem::path& file, const std::string& contents)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::filesystem::path makeStandIn(
    const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& log, int status)
{
    auto path = folder / name;
    writeFile(path,
        "#!/bin/sh\nprintf '%s\\n' \"" + name + " $*\" >> '" + log.string() + "'\nexit " + std::to_string(status)
            + "\n");
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
}

std::vector<std::string> logLines(const std::filesystem::path& log)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace glimmer::installer::test
