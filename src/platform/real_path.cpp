/*
 * Has the C library's realpath allocate the resolved path, copies it into a string and lets the
 * unique_ptr free the buffer.
 */
#include "platform/real_path.h"

#include <cstdlib>
#include <memory>

std::optional<std::string> realPathOf(const std::string& path) {
    // c_str() would end at an embedded NUL, so a different, shorter path would be resolved.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}
