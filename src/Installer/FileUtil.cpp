/*
 * Reads small settings files whole and replaces or copies files so that the final name changes in
 * a single step. Both writers pass a fill function to writeThenRename, which runs it on a
 * temporary file, flushes, closes and renames, in that order. Failures travel as errno values up
 * to the public methods, which turn them into a sentence ending for the user or into a plain
 * false. Descriptors are held by Fd, so early returns close them.
 */
#include "Installer/FileUtil.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmer::installer {

namespace {

    // A settings file this big is not one we understand.
    constexpr off_t maxSettingsSize = 16 * 1024 * 1024;

    // Owns one descriptor, or none when negative. The destructor drops close errors, so a writer
    // calls close() itself to learn whether its data was accepted.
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
            // Forgotten before closing, so the destructor can't close the number again after it
            // may have been reused.
            m_fd = -1;
            return ::close(fd) == 0;
        }

    private:
        int m_fd;
    };

    // A write may take only part of the data: if 4 of 10 bytes go out, the loop moves on by 4 and
    // tries the remaining 6. On failure errno still holds the reason, which writeThenRename picks
    // up.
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

    // The file lies in the target's own folder because rename can't cross file systems. For "conf"
    // the pattern is ".conf.tmp-XXXXXX"; mkostemp fills in the X's in place, so the path is taken
    // from it afterwards.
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
    // temporary file is removed on any failure. Returns 0 or the errno of
    // the first step that failed.
    template <typename Fill> int writeThenRename(const std::filesystem::path& file, mode_t mode, Fill fill)
    {
        TempFile temp = makeTemp(file);
        if (temp.fd < 0)
            return errno;
        Fd out(temp.fd);
        int error = fill(out.get()) ? 0 : (errno != 0 ? errno : EIO);
        // A copy that could not be made executable fails its start check
        // later, with a clearer message than a copy failure.
        (void)::fchmod(out.get(), mode);
        // Flushed before the rename, so that after a crash the final name doesn't stand for data
        // that never reached the disk.
        if (error == 0 && ::fsync(out.get()) != 0)
            error = errno;
        // The close runs even after an earlier error, but its own error counts only if it is the
        // first.
        if (!out.close() && error == 0)
            error = errno;
        if (error == 0 && ::rename(temp.path.c_str(), file.c_str()) != 0)
            error = errno;
        if (error != 0)
            ::unlink(temp.path.c_str());
        return error;
    }

} // namespace

std::string FileUtil::describeError(int error)
{
    std::string text = std::strerror(error);
    // The cast matters because tolower is undefined for negative char values, which bytes beyond
    // ASCII can be.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

FileUtil::ReadResult FileUtil::readRegularFile(const std::filesystem::path& file)
{
    ReadResult result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer that never comes.
    Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.get() < 0) {
        int error = errno;
        // A missing file counts as success with no contents, so callers can tell "nothing there
        // yet" from "there but unreadable".
        result.ok = error == ENOENT;
        if (error == EISDIR)
            result.problem = "it is a folder";
        else if (!result.ok)
            result.problem = "it can\u2019t be read (" + describeError(error) + ")";
        return result;
    }
    struct stat st { };
    // Asks the open descriptor, not the path, so the checks apply to the very file that is read
    // below.
    if (::fstat(in.get(), &st) != 0) {
        result.problem = "it can\u2019t be read (" + describeError(errno) + ")";
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.problem = "it is a folder";
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.problem = "it isn\u2019t a regular file";
        return result;
    }
    const std::string tooBig = "it is larger than " + std::to_string(maxSettingsSize / (1024 * 1024)) + " MB";
    if (st.st_size > maxSettingsSize) {
        result.problem = tooBig;
        return result;
    }
    std::string data;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.problem = "it can\u2019t be read (" + describeError(errno) + ")";
            return result;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        // The file can grow after fstat, so the limit is checked again on what was really read.
        // Exactly 16 MB still passes.
        if (data.size() > static_cast<std::size_t>(maxSettingsSize)) {
            result.problem = tooBig;
            return result;
        }
    }
    result.ok = true;
    result.contents = std::move(data);
    // Drops the file type and keeps the permission bits, so 0100644 becomes 0644, ready to pass to
    // replaceAtomically.
    result.mode = st.st_mode & 07777;
    return result;
}

bool FileUtil::replaceAtomically(
    const std::filesystem::path& file, std::string_view data, mode_t mode, std::string* problem)
{
    int error = writeThenRename(file, mode, [&](int fd) { return writeAll(fd, data.data(), data.size()); });
    if (error != 0 && problem)
        *problem = "it couldn\u2019t be saved (" + describeError(error) + ")";
    return error == 0;
}

bool FileUtil::copyAtomically(
    const std::filesystem::path& source, const std::filesystem::path& destination, mode_t mode)
{
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st { };
    // Refused before any temporary file exists, so a bad source leaves the destination's folder
    // untouched.
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A read error makes the fill function fail, so a partly copied file is removed instead of
    // renamed.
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
    }) == 0;
}

} // namespace glimmer::installer
