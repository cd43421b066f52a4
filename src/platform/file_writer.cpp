#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "platform/file_descriptor.h"
#include "platform/path_text.h"

namespace {

std::string errorText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Where the write really goes: the file a symbolic link at `path` points to, or `path`.
std::string writeTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
        if (resolved) {
            return resolved.get();
        }
    }
    return path;
}

// The mode a new file gets: that of the file it replaces, or 0666 less the umask.
// The mode of the file a write replaces; none when there is none (the new file then keeps
// the 0666 less umask it was created with).
std::optional<mode_t> modeOfExisting(const std::string& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    return std::nullopt;
}

// Creates a new file under a fresh name made from `pattern`, whose last six characters are
// replaced; the process's umask applies to its mode, as for any new file.
int createTemporary(std::string& pattern) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
            pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
        }
        const int fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The temporary file's name beside `target`: hidden, after the target's own name, cut short
// where needed so that the whole still fits in one file name.
std::string temporaryName(const std::string& target) {
    std::string base = lastPathComponent(target);
    constexpr std::size_t room = NAME_MAX - std::char_traits<char>::length("..XXXXXX");
    if (base.size() > room) {
        base.resize(room);
    }
    return "." + base + ".XXXXXX";
}

}  // namespace

WriteOutcome writeFileAtomically(const std::string& path, const std::string& bytes) {
    if (holdsNulByte(path)) {  // the system would write to the name before the NUL
        return {false, errorText("cannot write a file whose name holds a NUL byte", EINVAL)};
    }
    const std::string target = writeTarget(path);
    const std::string folder = stringByDeletingLastPathComponent(target);
    std::string pattern =
        stringByAppendingPathComponent(folder.empty() ? "." : folder, temporaryName(target));
    FileDescriptor fd(createTemporary(pattern));
    if (fd.get() < 0) {
        return {false,
                errorText("cannot create a file in " + (folder.empty() ? "." : folder), errno)};
    }
    const std::string temporary = pattern;
    auto fail = [&temporary](const std::string& what, int error) {
        ::unlink(temporary.c_str());
        return WriteOutcome{false, errorText(what, error)};
    };
    if (!writeAll(fd.get(), bytes)) {
        return fail("cannot write " + target, errno);
    }
    const std::optional<mode_t> mode = modeOfExisting(target);
    if ((mode && ::fchmod(fd.get(), *mode) != 0) || ::fsync(fd.get()) != 0) {
        return fail("cannot write " + target, errno);
    }
    if (!fd.close()) {
        return fail("cannot write " + target, errno);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail("cannot replace " + target, errno);
    }
    return {true, ""};
}
