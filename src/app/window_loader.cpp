#include "app/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controller/path_text.h"

namespace {

constexpr const char* kModule = "libtallwick_window.so";

std::string programFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        return ".";
    }
    return stringByDeletingLastPathComponent(
        std::string(buffer.data(), static_cast<std::size_t>(n)));
}

// Beside the program in a build folder; in lib/tallwick next to bin/ once installed.
std::vector<std::string> moduleCandidates() {
    const std::string folder = programFolder();
    return {folder + "/" + kModule, folder + "/../lib/tallwick/" + kModule};
}

}  // namespace

int runWindowModule(int argc, char** argv) {
    std::string errors;
    for (const std::string& candidate : moduleCandidates()) {
        if (::access(candidate.c_str(), R_OK) != 0) {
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
    std::fprintf(stderr, "tallwick: cannot load the window (%s)%s\n", kModule,
                 errors.empty() ? " not found" : errors.c_str());
    return 1;
}
