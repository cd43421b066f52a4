#pragma once

#include <string>
#include <string_view>

// Path texts as the program has always treated them: plain byte strings, "/" the only
// separator, no look at the file system.

// The path without trailing slashes; "/" stays "/".
std::string_view withoutTrailingSlashes(std::string_view path);
// The last component, trailing "/" ignored: "/a/b/" gives "b", "/" gives "/", "" gives "".
std::string lastPathComponent(std::string_view path);
// The text after the last "." of the last component, or "" when it has none.
std::string pathExtension(std::string_view path);
// The path without its last component: "/a/b" gives "/a", "/a" gives "/", "a" gives "".
std::string stringByDeletingLastPathComponent(std::string_view path);
// `folder` and `name` joined by exactly one "/" (slashes at the end of `folder` and at the
// start of `name` give way to it); an empty folder gives `name` alone.
std::string stringByAppendingPathComponent(std::string_view folder, std::string_view name);
// The same path without what names nothing: each run of "/" becomes one, and a "."
// component followed by another component is left out ("/a//b/./c" gives "/a/b/c", "./x"
// gives "x"). ".." stays where it stands (a link may stand before it), and so does a "." or
// "/" at the end, which asks for a folder.
std::string tidyPath(std::string_view path);
// ASCII letters to lower or upper case; every other byte unchanged.
std::string lowercaseString(std::string_view text);
std::string uppercaseString(std::string_view text);
// The value of one hexadecimal digit, or -1 for any other character.
int hexDigitValue(char c);
// Whether `path` holds a NUL byte. No file can have such a name, and the system would take
// the path only up to that byte, so the file-system helpers take it to name nothing.
bool holdsNulByte(std::string_view path);
