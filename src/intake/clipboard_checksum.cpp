#include "intake/clipboard_checksum.h"

#include <vector>

#include "checksum/checksum.h"
#include "intake/list_spaces.h"
#include "platform/path_text.h"

namespace {

constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
// A group this long is a checksum of its own (MD5 and longer), not a piece of one.
constexpr std::size_t kShortestWholeGroup = 32;

// The length of the blank at the start of `text`; 0 when it begins with none.
std::size_t blankAt(std::string_view text) {
    if (isListAsciiSpace(text.front())) {
        return 1;
    }
    if (text.starts_with(kZeroWidthSpace)) {
        return kZeroWidthSpace.size();
    }
    for (std::string_view space : listWideSpaces) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

std::vector<std::string_view> groupsOf(std::string_view text) {
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = blankAt(text.substr(at));
        if (blank == 0) {
            ++at;
            continue;
        }
        if (at > start) {
            groups.push_back(text.substr(start, at - start));
        }
        at += blank;
        start = at;
    }
    if (at > start) {
        groups.push_back(text.substr(start, at - start));
    }
    return groups;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allHexDigits(std::string_view group) {
    for (char c : group) {
        if (!isHexDigit(c)) {
            return false;
        }
    }
    return true;
}

ClipboardChecksum withProblem(ClipboardChecksum::Problem problem, std::size_t digits = 0) {
    ClipboardChecksum outcome;
    outcome.problem = problem;
    outcome.digits = digits;
    return outcome;
}

}  // namespace

ClipboardChecksum checksumOnClipboard(std::string_view text) {
    using Problem = ClipboardChecksum::Problem;
    std::vector<std::string_view> groups = groupsOf(text);
    if (groups.empty()) {
        return withProblem(Problem::empty);
    }
    if (groups.front().size() > 2 &&
        (groups.front().starts_with("0x") || groups.front().starts_with("0X"))) {
        groups.front().remove_prefix(2);
    }
    std::string joined;
    bool wholeGroup = false;
    for (std::string_view group : groups) {
        if (!allHexDigits(group)) {
            return withProblem(Problem::notHexadecimal);
        }
        wholeGroup = wholeGroup || group.size() >= kShortestWholeGroup;
        joined.append(group);
    }
    if (groups.size() > 1 && wholeGroup) {
        return withProblem(Problem::several, joined.size());
    }
    if (!isRecognizedChecksum(joined)) {
        return withProblem(Problem::wrongLength, joined.size());
    }
    ClipboardChecksum outcome;
    outcome.problem = Problem::none;
    outcome.digits = joined.size();
    outcome.checksum = uppercaseString(joined);
    return outcome;
}
