#pragma once

#include <string>

// Replaces the file at `path` with `bytes` atomically: a temporary file in the same folder,
// written, flushed to disk, then renamed over the target. A symbolic link at `path` is
// followed, so the file it points to is replaced and the link stays. On failure the earlier
// file is untouched and `error` says what went wrong.
struct WriteOutcome {
    bool ok = false;
    std::string error;
};
WriteOutcome writeFileAtomically(const std::string& path, const std::string& bytes);
