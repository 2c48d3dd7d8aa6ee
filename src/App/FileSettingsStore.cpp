#include "App/FileSettingsStore.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace glimmer {

namespace {
    // Far more than one theme name needs; anything larger is not our file.
    constexpr std::size_t maxFileSize = 64 * 1024;

    bool validText(std::string_view s)
    {
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7F)
                return false;
        return true;
    }

    // At most `limit` + 1 bytes, so an oversized file is recognised without
    // reading all of it; nothing when the file cannot be opened or read.
    std::optional<std::string> readCapped(const std::filesystem::path& file, std::size_t limit)
    {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return std::nullopt;
        std::string content;
        char buf[4096];
        while (content.size() <= limit) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0)
                break;
            content.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return content;
    }

    bool writeAll(int fd, const std::string& content)
    {
        std::size_t done = 0;
        while (done < content.size()) {
            ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
}

FileSettingsStore::FileSettingsStore(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::filesystem::path FileSettingsStore::defaultLocation()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base
    // directory convention asks.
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
    auto content = readCapped(m_file, maxFileSize);
    if (!content || content->size() > maxFileSize)
        return {};
    std::istringstream lines(*content);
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
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return; // an unwritable location is ignored: the saver runs on
    std::string content;
    for (const auto& [k, v] : values)
        content += k + "=" + v + "\n";
    bool ok = writeAll(fd, content);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The rename is atomic: a reader sees the old file or the new one, never
    // a torn one, even with a saver on every screen writing at once.
    if (!ok || std::rename(tmp.c_str(), m_file.c_str()) != 0)
        ::unlink(tmp.c_str());
}

} // namespace glimmer
