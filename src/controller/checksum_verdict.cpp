/*
 * Puts a check against one checksum into words, before and after it runs. Beforehand,
 * typedAlgorithmName and typedChecksumProblem describe the parsed text, and for a given text at
 * least one of them stays silent. Afterwards, verdictOf reads the outcome from the record's state.
 * The functions share no state and change nothing they are given.
 */
#include "controller/checksum_verdict.h"

#include "checksum/checksum.h"

namespace {

constexpr const char* kLengths = "8, 32, 40, 64 or 128";

// "a SHA-256", "an MD5".
std::string withArticle(ChecksumAlgorithm algorithm) {
    return (algorithm == ChecksumAlgorithm::MD5 ? "an " : "a ") +
           std::string(algorithmName(algorithm));
}

std::string digitsText(std::size_t digits) {
    return std::to_string(digits) + (digits == 1 ? " hexadecimal digit" : " hexadecimal digits");
}

}  // namespace

ChecksumVerdict verdictOf(const TWFileEntry& record) {
    ChecksumVerdict verdict;
    // The name follows from the length of the expected checksum alone: 64 characters give
    // "SHA-256".
    verdict.algorithm = std::string(algorithmName(algorithmForChecksum(record.expected())));
    verdict.expected = record.expected();
    switch (record.state()) {
        case RecordState::verified:
            verdict.kind = ChecksumVerdict::Kind::matches;
            verdict.computed = record.result();
            return verdict;
        case RecordState::failed:
            verdict.kind = ChecksumVerdict::Kind::doesNotMatch;
            verdict.computed = record.result();
            return verdict;
        // computed stays empty here, since result() holds no checksum of the file to show; it
        // serves below as the explanation when the record has no reason.
        case RecordState::error:
        case RecordState::computed:  // never: a compared record holds the typed value
            break;
    }
    verdict.kind = ChecksumVerdict::Kind::notChecked;
    verdict.reason = record.reason().empty() ? record.result() : record.reason();
    return verdict;
}

std::string typedAlgorithmName(const ClipboardChecksum& typed) {
    if (typed.problem != ClipboardChecksum::Problem::none) {
        return "";
    }
    // A name written before the digits wins; without one, the length decides.
    return std::string(algorithmName(typed.named.value_or(algorithmForChecksum(typed.checksum))));
}

std::string typedChecksumProblem(const ClipboardChecksum& typed) {
    using Problem = ClipboardChecksum::Problem;
    switch (typed.problem) {
        case Problem::none:
            return "";
        case Problem::empty:
            return "Type or paste the checksum the file should have.";
        case Problem::notHexadecimal:
            return std::string("This is not a checksum: a checksum is ") + kLengths +
                   " hexadecimal digits, with its algorithm's name before it if you like.";
        case Problem::wrongLength:
            return "This holds " + digitsText(typed.digits) +
                   ", which is not the length of any checksum (" + kLengths + ").";
        case Problem::several:
            return "This holds more than one checksum; a file is checked against one.";
        case Problem::otherAlgorithm:
            // Dereferencing named relies on this problem being set only when an algorithm was
            // named.
            return "This names " + std::string(algorithmName(*typed.named)) + ", but " +
                   digitsText(typed.digits) + " are the length of " +
                   withArticle(algorithmForChecksumLength(typed.digits)) + " checksum.";
    }
    // Every case above returns, so only a value that none of them lists gets here.
    return "";
}
