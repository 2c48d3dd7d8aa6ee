#include "Installer/FileUtil.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmer::installer {

namespace {

    // A settings file this big is not one we understand.
    constexpr off_t maxSettingsSize = 16 * 1024 * 1024;

    class Fd {
    public:
        explicit Fd(int fd)
            : m_fd(fd)
        {
        }
        ~Fd()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        int get() const { return m_fd; }
        bool close()
        {
            int fd = m_fd;
            m_fd = -1;
            return ::close(fd) == 0;
        }

    private:
        int m_fd;
    };

    bool writeAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    struct TempFile {
        std::string path;
        int fd = -1;
    };

    TempFile makeTemp(const std::filesystem::path& beside)
    {
        TempFile temp;
        std::string pattern = (beside.parent_path() / ("." + beside.filename().string() + ".tmp-XXXXXX")).string();
        temp.fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (temp.fd >= 0)
            temp.path = pattern;
        return temp;
    }

    // Writes through `fill`, sets the mode, flushes and renames; the
    // temporary file is removed on any failure.
    template <typename Fill> bool writeThenRename(const std::filesystem::path& file, mode_t mode, Fill fill)
    {
        TempFile temp = makeTemp(file);
        if (temp.fd < 0)
            return false;
        Fd out(temp.fd);
        bool ok = fill(out.get());
        // A copy that could not be made executable fails its start check
        // later, with a clearer message than a copy failure.
        (void)::fchmod(out.get(), mode);
        ok = ok && ::fsync(out.get()) == 0;
        ok = out.close() && ok;
        ok = ok && ::rename(temp.path.c_str(), file.c_str()) == 0;
        if (!ok)
            ::unlink(temp.path.c_str());
        return ok;
    }

} // namespace

FileUtil::ReadResult FileUtil::readRegularFile(const std::filesystem::path& file)
{
    ReadResult result;
    Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0) {
        result.ok = errno == ENOENT;
        return result;
    }
    struct stat st { };
    if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxSettingsSize)
        return result;
    std::string data;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return result;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > static_cast<std::size_t>(maxSettingsSize))
            return result;
    }
    result.ok = true;
    result.contents = std::move(data);
    result.mode = st.st_mode & 07777;
    return result;
}

bool FileUtil::replaceAtomically(const std::filesystem::path& file, std::string_view data, mode_t mode)
{
    return writeThenRename(file, mode, [&](int fd) { return writeAll(fd, data.data(), data.size()); });
}

bool FileUtil::copyAtomically(
    const std::filesystem::path& source, const std::filesystem::path& destination, mode_t mode)
{
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st { };
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return writeThenRename(destination, mode, [&](int fd) {
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(in.get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                return true;
            if (!writeAll(fd, buffer, static_cast<std::size_t>(n)))
                return false;
        }
    });
}

} // namespace glimmer::installer
