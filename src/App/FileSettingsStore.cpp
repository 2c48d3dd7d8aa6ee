#include "App/FileSettingsStore.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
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
    // reading all of it; nothing when the file cannot be opened or read, or
    // is not a regular file, with `missing` telling whether it is absent.
    std::optional<std::string> readCapped(const std::filesystem::path& file, std::size_t limit, bool& missing)
    {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        missing = fd < 0 && errno == ENOENT;
        if (fd < 0)
            return std::nullopt;
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return std::nullopt;
        }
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

std::optional<std::map<std::string, std::string>> FileSettingsStore::parse(std::string_view contents)
{
    if (contents.size() > maxFileSize)
        return std::nullopt;
    std::map<std::string, std::string> values;
    while (!contents.empty()) {
        auto end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        auto eq = line.find('=');
        // Anything that is not a key=value line means the file is not ours
        // or was damaged: treat the whole file as absent.
        if (eq == std::string_view::npos || eq == 0 || !validText(line))
            return std::nullopt;
        values[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    return values;
}

FileSettingsStore::FileState FileSettingsStore::read(std::map<std::string, std::string>& values) const
{
    values.clear();
    if (m_file.empty())
        return FileState::missing;
    bool missing = false;
    auto content = readCapped(m_file, maxFileSize, missing);
    if (!content)
        return missing ? FileState::missing : FileState::unreadable;
    auto parsed = parse(*content);
    if (!parsed)
        return FileState::damaged;
    values = std::move(*parsed);
    return FileState::read;
}

FileSettingsStore::~FileSettingsStore() { finishWrite(); }

void FileSettingsStore::finishWrite()
{
    if (m_writer.joinable())
        m_writer.join();
}

std::optional<std::string> FileSettingsStore::stringForKey(std::string_view key)
{
    finishWrite();
    std::map<std::string, std::string> values;
    read(values);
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
    finishWrite();
    if (m_background) {
        try {
            m_writer = std::thread([this, k = std::string(key), v = std::string(value)] { write(k, v); });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the write is made here and now.
        }
    }
    write(std::string(key), std::string(value));
}

void FileSettingsStore::write(const std::string& key, const std::string& value) const
{
    std::map<std::string, std::string> values;
    // Unreadable is not damaged: the user's other lines may be in there.
    if (read(values) == FileState::unreadable)
        return;
    values[key] = value;

    // A link (a dotfiles folder, say) stays a link: the file it points to
    // is the one replaced.
    std::filesystem::path target = m_file;
    std::error_code ec;
    for (int hops = 0; std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)); ++hops) {
        auto next = std::filesystem::read_symlink(target, ec);
        if (ec || hops == 40)
            return;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (target == m_file)
        std::filesystem::create_directories(m_file.parent_path(), ec);
    std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return; // an unwritable location is ignored: the saver runs on
    if (struct stat st {}; ::stat(target.c_str(), &st) == 0)
        (void)::fchmod(fd, st.st_mode & 07777);
    std::string content;
    for (const auto& [k, v] : values)
        content += k + "=" + v + "\n";
    bool ok = writeAll(fd, content);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // The rename is atomic: a reader sees the old file or the new one, never
    // a torn one, even with a saver on every screen writing at once.
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0)
        ::unlink(tmp.c_str());
}

} // namespace glimmer
