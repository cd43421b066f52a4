#include "platform/file_system.h"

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

#include "platform/file_descriptor.h"
#include "platform/path_text.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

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
