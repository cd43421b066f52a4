/*
 * Answers questions about paths through POSIX calls and turns failures into values: an errno, a
 * message, an empty optional or a fallback path. Helpers that pass a path to the system first turn
 * away one holding a NUL, which c_str() would cut short. File reads go through readWholeFile,
 * which checks the file's type before and after opening it and leaves the bytes to readToEnd. The
 * simpler listing and the existence test are likewise built on directoryEntriesAtPath and
 * pathInfo.
 */
#include "platform/file_system.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>

#include "platform/file_descriptor.h"
#include "platform/path_text.h"

namespace {

// Lets a unique_ptr close the stream on every way out of a listing; it is not called for the null
// that a failed opendir gives.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

FileContents failedRead(std::string whyNot) {
    FileContents contents;
    contents.whyNot = std::move(whyNot);
    return contents;
}

// Serves both the reported size, refused before opening, and the bytes counted while reading, so
// callers see the same result for either.
FileContents overTheLimit() {
    FileContents contents;
    contents.tooLarge = true;
    contents.whyNot = systemMessage(EFBIG);
    return contents;
}

// Reads an open regular file to its end, the bytes gathered as they come, into room for the
// size it reports (no more is held than it has: a long list is not held twice over).
FileContents readToEnd(int fd, std::uint64_t limit, std::uint64_t reportedSize) {
    FileContents contents;
    std::string bytes;
    // Only a reservation: a file that grows past its reported size is still read on, up to
    // `limit`.
    bytes.reserve(static_cast<std::size_t>(std::min(reportedSize, limit)));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal came before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) {
                continue;
            }
            return failedRead(systemMessage(errno));
        }
        if (n == 0) {
            contents.bytes = std::move(bytes);
            return contents;
        }
        // `bytes` never outgrows `limit`, so the subtraction cannot wrap, as a sum could with the
        // largest limit. With a limit of 10 and 8 bytes held, 2 more are taken and 3 are refused.
        if (static_cast<std::uint64_t>(n) > limit - bytes.size()) {
            return overTheLimit();
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

// Expects a mode that S_ISREG has already refused: a regular file would fall through to the last
// message.
std::string whatIsThere(mode_t mode) {
    if (S_ISDIR(mode)) {
        return systemMessage(EISDIR);
    }
    if (S_ISFIFO(mode)) {
        return "Is a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "Is a socket";
    }
    if (S_ISCHR(mode)) {
        return "Is a character device";
    }
    if (S_ISBLK(mode)) {
        return "Is a block device";
    }
    return "Is not a regular file";
}

std::string systemMessage(int error) {
    char buffer[256];
    // This relies on the GNU strerror_r, which returns the message and may leave `buffer` unused;
    // the returned string copies the text before `buffer` goes.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// Every failure of stat counts as not existing, so a path below a folder that may not be searched
// also gives `exists` false, with EACCES in `error` to tell it from ENOENT.
PathInfo pathInfo(const std::string& path) {
    struct stat info {};
    PathInfo result;
    if (holdsNulByte(path)) {
        result.error = ENOENT;
        return result;
    }
    if (::stat(path.c_str(), &info) != 0) {
        result.error = errno;
        return result;
    }
    result.exists = true;
    result.isFolder = S_ISDIR(info.st_mode);
    result.device = static_cast<std::uint64_t>(info.st_dev);
    result.inode = static_cast<std::uint64_t>(info.st_ino);
    result.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    result.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return result;
}

bool fileExistsAtPath(const std::string& path) {
    return pathInfo(path).exists;
}

std::vector<DirectoryEntry> directoryEntriesAtPath(const std::string& path, std::string* whyNot) {
    std::vector<DirectoryEntry> entries;
    // Writes `whyNot` on failure only: a caller telling an empty folder from a failed listing must
    // pass in an empty string.
    auto failed = [whyNot, &entries](int error) {
        if (whyNot != nullptr) {
            *whyNot = systemMessage(error);
        }
        entries.clear();
        return entries;
    };
    if (holdsNulByte(path)) {
        return failed(ENOENT);
    }
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    if (!dir) {
        return failed(errno);
    }
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end,
        // so only a zero set before each call tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            return errno == 0 ? entries : failed(errno);
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            entries.push_back({name, entry->d_type == DT_REG});
        }
    }
}

std::vector<std::string> directoryContentsAtPath(const std::string& path, std::string* whyNot) {
    std::vector<std::string> names;
    // The returned vector lives until the loop ends, so the names can be moved out of it.
    for (DirectoryEntry& entry : directoryEntriesAtPath(path, whyNot)) {
        names.push_back(std::move(entry.name));
    }
    return names;
}

std::optional<std::uint64_t> fileSizeWithoutFollowingLink(const std::string& path) {
    struct stat info {};
    if (holdsNulByte(path) || ::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // For a symbolic link this is the length of the path it holds: 5 for a link to "a/b.c".
    return static_cast<std::uint64_t>(info.st_size);
}

FileContents readWholeFile(const std::string& path, std::uint64_t limit) {
    if (holdsNulByte(path)) {
        return failedRead(systemMessage(ENOENT));
    }
    // Only a regular file is opened: opening a FIFO would release a writer waiting on it,
    // and a device could block or never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return failedRead(systemMessage(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failedRead(whatIsThere(info.st_mode));
    }
    // Spares opening a file that already reports too much. One that reports too little passes here
    // and is stopped by the count in readToEnd.
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        return overTheLimit();
    }
    // Should a FIFO or a terminal have taken the name since the stat, O_NONBLOCK keeps the open
    // from waiting for a writer and O_NOCTTY keeps the terminal from becoming the controlling one.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return failedRead(systemMessage(errno));
    }
    // Checked again on what was opened: something else may have taken the name meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        return failedRead(systemMessage(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failedRead(whatIsThere(info.st_mode));
    }
    try {
        return readToEnd(fd.get(), limit,
                         static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0)));
    } catch (const std::bad_alloc&) {
        return failedRead(systemMessage(ENOMEM));
    }
}

std::optional<std::string> contentsOfFile(const std::string& path) {
    // With the largest limit the size checks do not bite. An empty file gives an empty string, not
    // nullopt.
    return readWholeFile(path, std::numeric_limits<std::uint64_t>::max()).bytes;
}

std::string currentDirectoryPath() {
    // Given a null buffer, getcwd allocates the result with malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string("/");
}

namespace {

// The real path of a folder named by "." or "..", which intake would take for hidden.
std::string resolved(const std::string& path) {
    if (holdsNulByte(path)) {
        return path;
    }
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    // A path that realpath cannot resolve, such as one through a missing folder, comes back
    // unchanged, still ending in its dots.
    return real ? std::string(real.get()) : path;
}

}  // namespace

std::string absolutePathForIntake(const std::string& argument, const std::string& workingFolder) {
    std::string joined =
        argument.empty() || argument[0] != '/' ? workingFolder + "/" + argument : argument;
    // Drop "." components and doubled or trailing slashes; ".." stays for the kernel.
    std::string clean;
    // Each part between slashes is taken in turn: "./a//b/" in "/home/u" gives "/home/u/a/b". An
    // empty argument leaves just the working folder.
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
    // `clean` starts with a slash here, so rfind finds one. The whole last component is compared,
    // so a name like "..a" is not resolved.
    const std::size_t lastSlash = clean.rfind('/');
    if (clean.compare(lastSlash + 1, std::string::npos, "..") == 0) {
        return resolved(clean);
    }
    return clean;
}

std::string homeDirectory() {
    // A HOME that is set but empty counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}
