/*
 * Reads one checksum out of pasted text. A single line is first tried against three labelled
 * forms, which cut out the digits and may name an algorithm. The digits are then split at blanks,
 * joined and tested for hexadecimal characters and a known length. Last, a named algorithm must
 * agree with the one the checksum itself points to. The views used on the way point into the
 * caller's text.
 */
#include "intake/clipboard_checksum.h"

#include <algorithm>
#include <array>
#include <optional>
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
    // Needs at least one character, since front() on an empty view is undefined; groupsOf calls it
    // only before the end of the text.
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

// Cuts the text at blanks without making empty groups. In "12  AB" the first blank ends "12" and
// moves `start` to 3; at the second, `at` equals `start` and nothing is added; the end of the text
// then adds "AB".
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
        // A blank can be several bytes long, so the whole of it is stepped over; otherwise its
        // remaining bytes would land in the next group.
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

// True for an empty group as well, so callers rule that out themselves: groupsOf yields none, and
// coreutilsLine turns away a line that starts with a space.
bool allHexDigits(std::string_view group) {
    for (char c : group) {
        if (!isHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// --- a checksum with its algorithm's name, or a line of a checksum list

struct AlgorithmWord {
    std::string_view word;
    ChecksumAlgorithm algorithm;
};
constexpr std::array<AlgorithmWord, 9> kAlgorithmWords{{
    {"CRC32", ChecksumAlgorithm::CRC32},
    {"CRC-32", ChecksumAlgorithm::CRC32},
    {"MD5", ChecksumAlgorithm::MD5},
    {"SHA1", ChecksumAlgorithm::SHA1},
    {"SHA-1", ChecksumAlgorithm::SHA1},
    {"SHA256", ChecksumAlgorithm::SHA256},
    {"SHA-256", ChecksumAlgorithm::SHA256},
    {"SHA512", ChecksumAlgorithm::SHA512},
    {"SHA-512", ChecksumAlgorithm::SHA512},
}};

std::optional<ChecksumAlgorithm> algorithmOfWord(std::string_view word) {
    for (const AlgorithmWord& known : kAlgorithmWords) {
        // The table is in capitals, so raising the word makes "sha-256" match too.
        if (uppercaseString(word) == known.word) {
            return known.algorithm;
        }
    }
    return std::nullopt;
}

std::string_view trimmedAscii(std::string_view text) {
    while (!text.empty() && isListAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isListAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The digits text and the algorithm a one-line text names beside them.
struct Labelled {
    std::string_view digits;
    std::optional<ChecksumAlgorithm> named;
};

// "ALGO (NAME) = HEX".
std::optional<Labelled> bsdLine(std::string_view line) {
    // The first "(" and the last "=" are taken, so a file name may hold either: in "MD5 (a=b.txt)
    // = HEX" the digits start after the second "=".
    const std::size_t open = line.find('(');
    const std::size_t equals = line.rfind('=');
    if (open == std::string_view::npos || equals == std::string_view::npos || equals < open) {
        return std::nullopt;
    }
    const std::optional<ChecksumAlgorithm> named =
        algorithmOfWord(trimmedAscii(line.substr(0, open)));
    if (!named || !trimmedAscii(line.substr(0, equals)).ends_with(')')) {
        return std::nullopt;
    }
    return Labelled{trimmedAscii(line.substr(equals + 1)), named};
}

// "ALGO: HEX" or "ALGO HEX" (HEX may come in groups).
std::optional<Labelled> namedChecksum(std::string_view line) {
    // For "SHA-256: AB CD" the word ends at the colon and the digits are "AB CD", still with their
    // blank; checksumOfDigits joins them.
    const std::size_t end = line.find_first_of(": \t");
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<ChecksumAlgorithm> named = algorithmOfWord(line.substr(0, end));
    std::string_view rest = trimmedAscii(line.substr(end));
    if (!named) {
        return std::nullopt;
    }
    if (rest.starts_with(':')) {
        rest = trimmedAscii(rest.substr(1));
    }
    if (rest.empty()) {
        return std::nullopt;  // a name alone is text, not an empty clipboard
    }
    return Labelled{rest, named};
}

// "HEX  NAME" or "HEX *NAME", with a "\\" before an escaped name's line.
std::optional<Labelled> coreutilsLine(std::string_view line) {
    if (line.starts_with('\\')) {
        line.remove_prefix(1);
    }
    const std::size_t end = line.find(' ');
    // The length test comes before the look at the character after the space, which would
    // otherwise be read past the end.
    if (end == std::string_view::npos || end == 0 || end + 2 > line.size() ||
        (line[end + 1] != ' ' && line[end + 1] != '*')) {
        return std::nullopt;
    }
    const std::string_view digits = line.substr(0, end);
    const std::string_view name = line.substr(end + 2);
    // Digits in groups two spaces apart, such as "1234  ABCD", look like a checksum and a name.
    // When the name is only hexadecimal digits and blanks, the line is left to be joined as
    // groups.
    const bool nameIsDigits = std::all_of(
        name.begin(), name.end(), [](char c) { return isHexDigit(c) || isListAsciiSpace(c); });
    if (!allHexDigits(digits) || name.empty() || nameIsDigits) {
        return std::nullopt;
    }
    return Labelled{digits, std::nullopt};
}

// The checksum's part of `text`, and the algorithm it names: the text itself unless it is one
// line of a form above.
Labelled labelledDigits(std::string_view text) {
    const std::string_view line = trimmedAscii(text);
    // The ends were trimmed first, so a line break after a copied line does not make it count as
    // several.
    if (line.find_first_of("\r\n") == std::string_view::npos) {
        // The order matters: namedChecksum would also accept "MD5 (a.txt) = HEX" and take "(a.txt)
        // = HEX" for the digits.
        for (auto form : {bsdLine, namedChecksum, coreutilsLine}) {
            if (std::optional<Labelled> found = form(line)) {
                return *found;
            }
        }
    }
    return Labelled{text, std::nullopt};
}

ClipboardChecksum withProblem(ClipboardChecksum::Problem problem, std::size_t digits = 0) {
    ClipboardChecksum outcome;
    outcome.problem = problem;
    outcome.digits = digits;
    return outcome;
}

ClipboardChecksum checksumOfDigits(std::string_view text) {
    using Problem = ClipboardChecksum::Problem;
    std::vector<std::string_view> groups = groupsOf(text);
    if (groups.empty()) {
        return withProblem(Problem::empty);
    }
    // Only the first group loses a prefix, and only if digits follow it. A lone "0x" stays and is
    // refused as not hexadecimal because of its "x".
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
    // Tested before the length: two MD5 checksums of 32 digits join to 64, the length of a
    // SHA-256, and would pass as one. Short groups go on, so "1234 ABCD" becomes the 8 digits of a
    // CRC32.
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

}  // namespace

ClipboardChecksum checksumOnClipboard(std::string_view text) {
    const Labelled labelled = labelledDigits(text);
    ClipboardChecksum outcome = checksumOfDigits(labelled.digits);
    // Set for failed outcomes too, so the caller can still tell which algorithm the text named.
    outcome.named = labelled.named;
    if (outcome.problem == ClipboardChecksum::Problem::none && labelled.named &&
        algorithmForChecksum(outcome.checksum) != *labelled.named) {
        // "MD5:" before the 40 digits of a SHA-1 ends here: the checksum is cleared so it cannot
        // be used, while `digits` still says 40.
        outcome.problem = ClipboardChecksum::Problem::otherAlgorithm;
        outcome.checksum.clear();
    }
    return outcome;
}
