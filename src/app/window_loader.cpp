#include "app/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_text.h"

// The installed module's folder relative to the installed program's folder (for example
// "../lib/x86_64-linux-gnu/tallwick"), worked out by the build from the install layout.
#ifndef TALLWICK_MODULE_DIR_FROM_BINDIR
#error "TALLWICK_MODULE_DIR_FROM_BINDIR must be defined by the build (cmake/install.cmake)"
#endif

namespace {

constexpr const char* kModule = "libtallwick_window.so";

// The folder of the running program, its links resolved.
std::string programFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) {
            return ".";
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return stringByDeletingLastPathComponent(
                std::string(buffer.data(), static_cast<std::size_t>(n)));
        }
        buffer.resize(buffer.size() * 2);  // the path may have been cut short
    }
}

// Beside the program in a build folder; in the install layout's module folder once installed.
std::vector<std::string> moduleCandidates() {
    const std::string folder = programFolder();
    return {folder + "/" + kModule, folder + "/" + TALLWICK_MODULE_DIR_FROM_BINDIR + "/" + kModule};
}

}  // namespace

int runWindowModule(int argc, char** argv) {
    std::string errors;  // one line per candidate tried, in order
    for (const std::string& candidate : moduleCandidates()) {
        if (::access(candidate.c_str(), R_OK) != 0) {
            errors += "\n  " + candidate + ": not found";
            continue;
        }
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            errors += std::string("\n  ") + ::dlerror();
            continue;
        }
        using Entry = int (*)(int, char**);
        auto entry = reinterpret_cast<Entry>(::dlsym(module, "tallwick_window_main"));
        if (entry == nullptr) {
            errors += "\n  " + candidate + ": no window entry";
            continue;
        }
        return entry(argc, argv);  // the module stays loaded until the process ends
    }
    std::fprintf(stderr, "tallwick: cannot load the window (%s)%s\n", kModule, errors.c_str());
    return 1;
}
