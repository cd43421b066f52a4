#pragma once

#include <optional>
#include <string>

// The absolute path of what exists at `path`, every symbolic link, "." and ".." resolved;
// none when it cannot be found (nothing there, a folder on the way unreadable, a NUL byte).
std::optional<std::string> realPathOf(const std::string& path);
