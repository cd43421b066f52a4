#pragma once

#include <string>
#include <string_view>
#include <vector>

// The local file paths of a text/uri-list (RFC 2483) as the desktop drags them: one URI a
// line, "#" lines are comments, CR LF or LF line ends. Only file: URIs on this machine (no
// host, or "localhost") give a path; percent escapes are decoded to the exact bytes, so names
// that are not UTF-8 come through unchanged. Other URIs are left out.
std::vector<std::string> filePathsFromUriList(std::string_view list);

// A text/uri-list of file: URIs for `paths` (absolute), one a line with CR LF as RFC 2483
// asks: every byte but letters, digits, "/" and "-._~" percent-escaped, so that any name, UTF-8
// or not, comes back exact from filePathsFromUriList.
std::string uriListOfPaths(const std::vector<std::string>& paths);

// One file: URI's path, or "" when it names no local file.
std::string filePathFromUri(std::string_view uri);
