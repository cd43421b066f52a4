/*
 * Takes paths apart and joins them as plain bytes, without asking the file system. The component
 * functions first strip trailing slashes through one shared helper, so "/a/b" and "/a/b/" give the
 * same answers.
 */
#include "platform/path_text.h"

#include <algorithm>

std::string_view withoutTrailingSlashes(std::string_view path) {
    // The size test keeps the last byte, so "/" survives and a path that is not empty never
    // becomes empty.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

std::string lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") {
        return "/";
    }
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
    const std::string last = lastPathComponent(path);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || last == "/") {
        return "";
    }
    // A leading dot counts like any other: ".profile" gives "profile", while "a." gives an empty
    // text.
    return last.substr(dot + 1);
}

std::string stringByDeletingLastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return "";
    }
    if (slash == 0) {
        return "/";
    }
    // Strips again for doubled slashes: "/a//b" is cut at the last slash to "/a/", which becomes
    // "/a".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

std::string stringByAppendingPathComponent(std::string_view folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    folder = withoutTrailingSlashes(folder);
    while (name.starts_with('/')) {
        name.remove_prefix(1);
    }
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    // Only the root still ends in a slash here, so "/" and "a" give "/a", not "//a". `back` is
    // valid because an empty folder has returned already.
    if (joined.back() != '/') {
        joined.push_back('/');
    }
    joined.append(name);
    return joined;
}

std::string tidyPath(std::string_view path) {
    std::string tidy;
    tidy.reserve(path.size());
    std::size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') {
            if (tidy.empty() || tidy.back() != '/') {
                tidy.push_back('/');
            }
            ++at;
            continue;
        }
        // `find` gives npos for the last component, which `min` turns into the end of the path.
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view component = path.substr(at, end - at);
        // A "." with more after it: the "/" that follows goes with it.
        const bool more = path.find_first_not_of('/', end) != std::string_view::npos;
        if (component != "." || !more) {
            tidy.append(component);
        } else {
            // The slashes after a dropped "." are skipped here, or "./x" would become the absolute
            // "/x". In "a/./b" the text so far is "a/", and the scan goes on at "b".
            at = end;
            while (at < path.size() && path[at] == '/') {
                ++at;
            }
            continue;
        }
        at = end;
    }
    return tidy;
}

std::string lowercaseString(std::string_view text) {
    // Goes by ASCII ranges, not the locale, so the bytes of UTF-8 characters pass through whole.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string uppercaseString(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool holdsNulByte(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}
