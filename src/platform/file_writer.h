#pragma once

#include <string>

// Writes `bytes` as the whole of the file at `path`, keeping what the user had there:
// - Nothing at `path`: a temporary file in the same folder is written, flushed to disk and
//   renamed to `path`, so that no one ever sees half a file.
// - A regular file: replaced the same way when the rename keeps everything the file had: one
//   link only, no extended attributes (ACLs among them), an owner and group the new file can
//   be given, a folder that lets the temporary file be made and renamed. Its mode, owner and
//   group go over to the new file. Otherwise the file itself is truncated, written and
//   flushed (a failure midway then leaves it cut short, and is reported).
// - A named pipe that a program reads, or a character device: written into as it is.
//   Anything else (a folder, a socket, a block device, a pipe that no one reads) is refused
//   and left as it was.
// A symbolic link at `path`, dangling or not, is followed to the path it names and stays a
// link. On failure `error` says what went wrong; a failed rename-replace leaves the earlier
// file untouched and no temporary file behind.
struct WriteOutcome {
    bool ok = false;
    std::string error;
};
WriteOutcome saveFileContents(const std::string& path, const std::string& bytes);
