/*
 * Puts results on stdout and messages on stderr; stdout is buffered, so a full disk may show only
 * at the flush and finishStandardOutput has to follow the last write.
 */
#include "app/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_text.h"

namespace {

int firstWriteError = 0;  // errno of the first write on stdout that failed, 0 while none did

void noteWriteError() {
    if (firstWriteError == 0) {
        firstWriteError = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void writeStandardOutput(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
        noteWriteError();
    }
}

bool finishStandardOutput() {
    if (std::fflush(stdout) != 0) {
        noteWriteError();
    }
    // Catches an error flag set on stdout by some other writer; its errno is no longer known, so
    // EIO stands in.
    if (firstWriteError == 0 && std::ferror(stdout) != 0) {
        firstWriteError = EIO;
    }
    if (firstWriteError == 0) {
        return true;
    }
    printError(std::string("write error on standard output: ") + std::strerror(firstWriteError));
    return false;
}

void printError(std::string_view message) {
    const std::string line = "tallwick: " + escapedForOutput(message) + "\n";
    std::fputs(line.c_str(), stderr);
}
