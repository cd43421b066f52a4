#pragma once

#include <optional>
#include <string>

// What the command line asks of the file system about the paths it is given.

// The folder the process works in; none when it cannot be found (it has been removed, or a
// folder above it cannot be searched), `error` then holding the reason (an errno value).
std::optional<std::string> workingFolderPath(int& error);

// Why nothing at all is at `path`: ENOENT or ENOTDIR, also for a symbolic link whose target
// does not exist. 0 when something is there, or when the question cannot be answered
// (EACCES, ELOOP, ...): reading the path will tell.
int missingPathError(const std::string& path);
