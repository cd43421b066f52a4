#include "worker/file_checksum.h"

#include <exception>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "worker/read_ahead.h"

namespace {

constexpr std::string_view kVanishedReason = "Vanished before it was read";

// The record for a file whose checksum is `result`, compared with the entry's expectation.
// An entry with none is computed: its checksum stands as its expected value too, which is
// what a saved list writes. What intake noted on the entry (the list its checksum came from)
// stays on the record.
FileEntryRef finishedRecord(const TWFileEntry& entry, std::string result) {
    const std::string& expected = entry.expected();
    if (expected.empty()) {
        return TWFileEntry::make(images::computed(), entry.filepath(), result, result,
                                 entry.reason());
    }
    std::string upper = uppercaseString(expected);
    const ImageName status = upper == result ? images::ok() : images::mismatch();
    return TWFileEntry::make(status, entry.filepath(), std::move(upper), std::move(result),
                             entry.reason());
}

// The record for a file that could not be checksummed: `result` is "Missing" or
// "Unreadable", `reason` says why. The expected checksum is shown in upper case, as on every
// other record.
FileEntryRef errorRecord(const TWFileEntry& entry, std::string_view result, std::string reason) {
    const std::string& expected = entry.expected();
    return TWFileEntry::make(images::error(), entry.filepath(),
                             expected == sentinels::unknown ? expected : uppercaseString(expected),
                             std::string(result), std::move(reason));
}

bool goesOn(const FileWatch& watch) {
    return !watch.goOn || watch.goOn();
}

void readAndDigest(const TWFileEntry& entry, FileSource& source, ChecksumAlgorithm algorithm,
                   const FileWatch& watch, FileOutcome& outcome) {
    Digest digest(algorithm);
    std::uint64_t bytes = 0;
    FileSource::Read read = FileSource::Read::piece;
    const unsigned char* piece = nullptr;
    std::size_t length = 0;
    while ((read = source.next(piece, length)) == FileSource::Read::piece) {
        if (!goesOn(watch)) {
            break;  // the bytes just read are not fed
        }
        digest.feed(piece, length);
        bytes += length;
        if (watch.progress) {
            watch.progress(bytes);
        }
    }
    if (!goesOn(watch)) {
        outcome.stopped = true;  // no record, even when every byte was read
    } else if (read == FileSource::Read::error) {
        outcome.record = errorRecord(entry, sentinels::unreadable, source.errorReason());
    } else {
        outcome.record = finishedRecord(entry, digest.finish());
    }
}

// Whether the file is read in parts on several threads rather than from its start to its end.
bool readsInParts(ChecksumAlgorithm algorithm, const FileOpener::Opened& opened,
                  const FileWatch& watch) {
    return algorithm == ChecksumAlgorithm::CRC32 && watch.helpers != nullptr &&
           opened.source->canReadAt() && worthReadingInParts(opened.size);
}

void readInParts(const TWFileEntry& entry, const FileOpener::Opened& opened, const FileWatch& watch,
                 FileOutcome& outcome) {
    const PartsOutcome parts = crcInParts(*opened.source, opened.size, *watch.helpers, watch);
    switch (parts.ending) {
        case PartsOutcome::Ending::stopped:
            outcome.stopped = true;
            break;
        case PartsOutcome::Ending::failed:
            outcome.record = errorRecord(entry, sentinels::unreadable, parts.reason);
            break;
        case PartsOutcome::Ending::done:
            outcome.record = finishedRecord(entry, crc32Text(parts.crc));
            break;
    }
}

// Whether the file is read ahead on a helper thread while the calling one checksums it.
bool readsAhead(const FileOpener::Opened& opened, const FileWatch& watch) {
    return watch.helpers != nullptr && opened.source->canReadAt() &&
           opened.size >= kReadAheadMinimum;
}

// Checksums the file read ahead on a helper the budget lends, or, with none free, as it comes.
void readAheadAndDigest(const TWFileEntry& entry, FileSource& source, ChecksumAlgorithm algorithm,
                        const FileWatch& watch, FileOutcome& outcome) {
    struct Lent {
        HelperBudget& budget;
        int helpers;
        ~Lent() { budget.giveBack(helpers); }
    } lent{*watch.helpers, watch.helpers->take(1)};
    if (lent.helpers == 0) {
        readAndDigest(entry, source, algorithm, watch, outcome);
        return;
    }
    ReadAheadSource ahead(source);
    readAndDigest(entry, ahead, algorithm, watch, outcome);
}

void openAndDigest(const TWFileEntry& entry, ChecksumAlgorithm algorithm, FileOpener& opener,
                   const FileWatch& watch, FileOutcome& outcome) {
    outcome.size = fileSizeWithoutFollowingLink(entry.filepath()).value_or(0);
    FileOpener::Opened opened = opener.open(entry.filepath());
    if (opened.outcome == FileOpener::Outcome::missing) {
        // A listed file says why the system could not find it; any other file was there when
        // it was queued and has gone since.
        outcome.record = errorRecord(
            entry, sentinels::missing,
            entry.expected().empty() ? std::string(kVanishedReason) : std::move(opened.reason));
        return;
    }
    if (opened.outcome == FileOpener::Outcome::unreadable || !opened.source) {
        outcome.record = errorRecord(entry, sentinels::unreadable, std::move(opened.reason));
        return;
    }
    outcome.opened = true;
    if (watch.opened) {
        watch.opened(outcome.size);
    }
    if (readsInParts(algorithm, opened, watch)) {
        readInParts(entry, opened, watch, outcome);
    } else if (readsAhead(opened, watch)) {
        readAheadAndDigest(entry, *opened.source, algorithm, watch, outcome);
    } else {
        readAndDigest(entry, *opened.source, algorithm, watch, outcome);
    }
}

}  // namespace

ChecksumAlgorithm algorithmForEntry(const TWFileEntry& entry, ChecksumAlgorithm chosen) {
    return entry.expected().empty() ? chosen : algorithmForChecksum(entry.expected());
}

FileOutcome checksumFile(const TWFileEntry& entry, ChecksumAlgorithm algorithm, FileOpener& opener,
                         const FileWatch& watch) {
    FileOutcome outcome;
    try {
        openAndDigest(entry, algorithm, opener, watch, outcome);
    } catch (const std::exception& failure) {
        outcome.stopped = false;
        outcome.record = errorRecord(entry, sentinels::unreadable, failure.what());
    }
    return outcome;
}
