#include "App/FileSettingsStore.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace glimmer {

namespace {
    constexpr std::size_t maxFileSize = 64 * 1024;

    bool validText(std::string_view s)
    {
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7F)
                return false;
        return true;
    }
}

FileSettingsStore::FileSettingsStore(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::filesystem::path FileSettingsStore::defaultLocation()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "glimmerdeck" / "defaults";
}

std::map<std::string, std::string> FileSettingsStore::read() const
{
    std::map<std::string, std::string> values;
    if (m_file.empty())
        return values;
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return values;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || content.size() > maxFileSize)
        return {};
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto eq = line.find('=');
        // Anything that is not a key=value line means the file is not ours
        // or was damaged: treat the whole file as absent.
        if (eq == std::string::npos || eq == 0 || !validText(line))
            return {};
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::optional<std::string> FileSettingsStore::stringForKey(std::string_view key)
{
    auto values = read();
    auto it = values.find(std::string(key));
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

void FileSettingsStore::setString(std::string_view key, std::string_view value)
{
    if (m_file.empty() || key.empty() || !validText(key) || !validText(value)
        || key.find('=') != std::string_view::npos)
        return;
    auto values = read();
    values[std::string(key)] = std::string(value);

    std::error_code ec;
    std::filesystem::create_directories(m_file.parent_path(), ec);
    std::string tmp = (m_file.parent_path() / ("." + m_file.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return; // an unwritable location is ignored: the saver runs on
    std::string content;
    for (const auto& [k, v] : values)
        content += k + "=" + v + "\n";
    bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), m_file.c_str()) != 0)
        ::unlink(tmp.c_str());
}

} // namespace glimmer
