#include "platform/argument_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

bool meansNothingThere(int error) {
    return error == ENOENT || error == ENOTDIR;
}

}  // namespace

std::optional<std::string> workingFolderPath(int& error) {
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder) {
        error = errno;
        return std::nullopt;
    }
    // A folder outside the process's root comes back as "(unreachable)/..." on some
    // systems: no folder to resolve a relative path against.
    if (folder.get()[0] != '/') {
        error = ENOENT;
        return std::nullopt;
    }
    error = 0;
    return std::string(folder.get());
}

int missingPathError(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return meansNothingThere(errno) ? errno : 0;
    }
    if (!S_ISLNK(info.st_mode) || ::stat(path.c_str(), &info) == 0) {
        return 0;
    }
    return meansNothingThere(errno) ? errno : 0;
}
