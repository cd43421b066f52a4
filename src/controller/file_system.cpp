#include "controller/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "controller/path_text.h"

namespace {

std::string errorText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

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

PathInfo pathInfo(const std::string& path) {
    struct stat info {};
    PathInfo result;
    if (::stat(path.c_str(), &info) != 0) {
        return result;
    }
    result.exists = true;
    result.isFolder = S_ISDIR(info.st_mode);
    result.device = static_cast<std::uint64_t>(info.st_dev);
    result.inode = static_cast<std::uint64_t>(info.st_ino);
    return result;
}

bool fileExistsAtPath(const std::string& path) {
    return pathInfo(path).exists;
}

std::vector<std::string> directoryContentsAtPath(const std::string& path) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        names.emplace_back(name);
    }
    return names;
}

std::optional<std::uint64_t> fileSizeWithoutFollowingLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> contentsOfFile(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;  // only regular files: a FIFO or a device could block or never end
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

WriteOutcome writeFileAtomically(const std::string& path, const std::string& bytes) {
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

std::string currentDirectoryPath() {
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string("/");
}

namespace {

// The real path of a folder named by "." or "..", which intake would take for hidden.
std::string resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

}  // namespace

std::string absolutePathForIntake(const std::string& argument, const std::string& workingFolder) {
    std::string joined =
        argument.empty() || argument[0] != '/' ? workingFolder + "/" + argument : argument;
    // Drop "." components and doubled or trailing slashes; ".." stays for the kernel.
    std::string clean;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(start, end - start);
        if (!part.empty() && part != ".") {
            clean += "/" + part;
        }
        start = end + 1;
    }
    if (clean.empty()) {
        return "/";
    }
    const std::size_t lastSlash = clean.rfind('/');
    if (clean.compare(lastSlash + 1, std::string::npos, "..") == 0) {
        return resolved(clean);
    }
    return clean;
}
