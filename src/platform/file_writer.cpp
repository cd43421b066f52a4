#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>

#include "platform/file_descriptor.h"
#include "platform/path_text.h"

namespace {

std::string errorText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

WriteOutcome failure(const std::string& what, int error) {
    return {false, errorText(what, error)};
}

// A pipe whose reader goes away would end the program with SIGPIPE; while one of these
// lives, the signal is held back in this thread and a write fails with EPIPE instead.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
    }
    ~SigpipeHeldBack() {
        if (!wasPending_) {  // take back a SIGPIPE that our own write raised
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{};
            while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

private:
    sigset_t previous_{};
    bool wasPending_ = false;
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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path that symbolic links at `path` lead to, followed link by link whether or not the
// last one names something that exists; none, errno set, for a loop or an unreadable link.
std::optional<std::string> endOfLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(n) == target.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target
                                       : stringByAppendingPathComponent(
                                             stringByDeletingLastPathComponent(path), target);
    }
    errno = ELOOP;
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

// The temporary file's path beside `target`: hidden, after the target's own name, cut short
// where needed so that the whole still fits in one file name.
std::string temporaryPattern(const std::string& target) {
    std::string base = lastPathComponent(target);
    constexpr std::size_t room = NAME_MAX - std::char_traits<char>::length("..XXXXXX");
    if (base.size() > room) {
        base.resize(room);
    }
    const std::string folder = stringByDeletingLastPathComponent(target);
    return stringByAppendingPathComponent(folder.empty() ? "." : folder, "." + base + ".XXXXXX");
}

// What a rename-replace came to: done, failed (the earlier file untouched), or given up
// because it could not keep what the earlier file had, which is then written in place.
struct RenameOutcome {
    enum { done, failed, cannotKeep } how;
    WriteOutcome outcome;
};

// Gives the new file the earlier one's owner and group, then its mode (a change of owner
// clears the set-ID bits).
bool takeOverOwnerAndMode(int fd, const struct stat& earlier) {
    return ::fchown(fd, earlier.st_uid, earlier.st_gid) == 0 &&
           ::fchmod(fd, earlier.st_mode & 07777) == 0;
}

bool folderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes a temporary file beside `target` and renames it over it. `earlier` is the file now
// at `target`, if there is one.
RenameOutcome replaceByRename(const std::string& target, const std::string& bytes,
                              const struct stat* earlier) {
    std::string temporary = temporaryPattern(target);
    FileDescriptor fd(createTemporary(temporary));
    if (fd.get() < 0) {
        const int error = errno;
        if (earlier != nullptr && folderRefuses(error)) {
            return {RenameOutcome::cannotKeep, {}};
        }
        return {RenameOutcome::failed,
                failure("cannot create a file in " + stringByDeletingLastPathComponent(temporary),
                        error)};
    }
    auto giveUp = [&temporary](RenameOutcome result) {
        ::unlink(temporary.c_str());
        return result;
    };
    if (earlier != nullptr && !takeOverOwnerAndMode(fd.get(), *earlier)) {
        return giveUp({RenameOutcome::cannotKeep, {}});
    }
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        return giveUp({RenameOutcome::failed, failure("cannot write " + target, errno)});
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        // A sticky folder, a file mounted over another: the file itself can still be written.
        if (earlier != nullptr && (folderRefuses(error) || error == EBUSY || error == EXDEV)) {
            return giveUp({RenameOutcome::cannotKeep, {}});
        }
        return giveUp({RenameOutcome::failed, failure("cannot replace " + target, error)});
    }
    return {RenameOutcome::done, {true, ""}};
}

// Opens what `path` leads to for writing, checking that it is still the file `seen` was
// taken of; -1 with `error` set otherwise (0 when something else stands there now).
int openSeen(const std::string& path, const struct stat& seen, int flags, int& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !sameFile(now, seen)) {
        ::close(fd);
        error = 0;
        return -1;
    }
    return fd;
}

WriteOutcome openFailure(const std::string& path, int error) {
    if (error == 0) {
        return {false, "cannot write " + path + ": it was replaced while being saved"};
    }
    return failure("cannot write " + path, error);
}

WriteOutcome writeInPlace(const std::string& path, const std::string& bytes,
                          const struct stat& seen) {
    int error = 0;
    FileDescriptor fd(openSeen(path, seen, 0, error));
    if (fd.get() < 0) {
        return openFailure(path, error);
    }
    if (::ftruncate(fd.get(), 0) != 0 || !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        !fd.close()) {
        return failure("cannot write " + path, errno);
    }
    return {true, ""};
}

bool hasExtendedAttributes(const std::string& path) {
    return ::listxattr(path.c_str(), nullptr, 0) > 0;
}

WriteOutcome replaceRegularFile(const std::string& path, const std::string& bytes,
                                const struct stat& seen) {
    const std::optional<std::string> target = endOfLinks(path);
    struct stat there {};
    const bool renameKeepsAll = target && ::lstat(target->c_str(), &there) == 0 &&
                                sameFile(there, seen) && seen.st_nlink == 1 &&
                                !hasExtendedAttributes(*target);
    if (renameKeepsAll) {
        RenameOutcome renamed = replaceByRename(*target, bytes, &seen);
        if (renamed.how != RenameOutcome::cannotKeep) {
            return renamed.outcome;
        }
    }
    return writeInPlace(path, bytes, seen);
}

// A named pipe or a character device takes the bytes as they come; a pipe is opened without
// waiting, so that one no program reads is refused at once.
WriteOutcome writeIntoSpecialFile(const std::string& path, const std::string& bytes,
                                  const struct stat& seen) {
    int error = 0;
    FileDescriptor fd(openSeen(path, seen, O_NONBLOCK, error));
    if (fd.get() < 0) {
        if (error == ENXIO && S_ISFIFO(seen.st_mode)) {
            return {false, "cannot write " + path + ": no program reads from this named pipe"};
        }
        return openFailure(path, error);
    }
    const SigpipeHeldBack held;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !writeAll(fd.get(), bytes) || !fd.close()) {
        return failure("cannot write " + path, errno);
    }
    return {true, ""};
}

// Why what is at a path cannot take a list.
std::string refusal(mode_t mode) {
    if (S_ISDIR(mode)) {
        return std::strerror(EISDIR);
    }
    if (S_ISBLK(mode)) {
        return "Is a block device; a list is not written onto a disk";
    }
    if (S_ISSOCK(mode)) {
        return "Is a socket";
    }
    return "Is not a file";
}

}  // namespace

WriteOutcome saveFileContents(const std::string& path, const std::string& bytes) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return failure("cannot write " + path, path.empty() ? ENOENT : EINVAL);
    }
    struct stat seen {};
    if (::stat(path.c_str(), &seen) == 0) {
        if (S_ISREG(seen.st_mode)) {
            return replaceRegularFile(path, bytes, seen);
        }
        if (S_ISFIFO(seen.st_mode) || S_ISCHR(seen.st_mode)) {
            return writeIntoSpecialFile(path, bytes, seen);
        }
        return {false, "cannot write " + path + ": " + refusal(seen.st_mode)};
    }
    if (errno != ENOENT) {
        return failure("cannot write " + path, errno);
    }
    // Nothing there, or a link to where nothing is: the new file goes where the links lead.
    const std::optional<std::string> target = endOfLinks(path);
    if (!target) {
        return failure("cannot write " + path, errno);
    }
    return replaceByRename(*target, bytes, nullptr).outcome;
}
