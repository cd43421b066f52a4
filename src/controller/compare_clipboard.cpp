// Compare with Clipboard: a file checked against a checksum the user copied, from a web page
// or a mail, in place of a list.
#include <algorithm>

#include "controller/checksum_verdict.h"
#include "controller/tallwick.h"
#include "intake/clipboard_checksum.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

namespace {

// What a compared record carries as its reason, shown in the row's tooltip: where the
// checksum it was compared with came from.
constexpr const char* kComparedNote = "Compared with the checksum from the clipboard";
// Both notes are markers as well as tooltips: hasListReference recognises the rows of earlier
// comparisons by this exact text, so a compared record has to keep its note for a later comparison
// to replace it.
constexpr const char* kTypedNote = "Compared with the checksum typed in Verify Against a Checksum";

constexpr const char* kWhatToCopy =
    "Copy one checksum of 8, 32, 40, 64 or 128 hexadecimal digits, then choose Compare with "
    "Clipboard again.";

// "a SHA-256", "an MD5".
std::string withArticle(ChecksumAlgorithm algorithm) {
    return (algorithm == ChecksumAlgorithm::MD5 ? "an " : "a ") +
           std::string(algorithmName(algorithm));
}

// To be called for Problem::otherAlgorithm only, as it dereferences named. The name SHA-1 before
// 64 digits gives "It is called SHA-1, but its 64 hexadecimal digits are the length of a SHA-256
// checksum."
std::string otherAlgorithmText(const ClipboardChecksum& pasted) {
    return "It is called " + std::string(algorithmName(*pasted.named)) + ", but its " +
           std::to_string(pasted.digits) + " hexadecimal digits are the length of " +
           withArticle(algorithmForChecksumLength(pasted.digits)) + " checksum. " + kWhatToCopy;
}

// The message sheet's title and text for a clipboard that holds no one checksum.
std::pair<std::string, std::string> clipboardProblemSheet(const ClipboardChecksum& pasted) {
    using Problem = ClipboardChecksum::Problem;
    switch (pasted.problem) {
        case Problem::several:
            return {
                "The clipboard holds more than one checksum",
                std::string("Only one file's checksum can be compared at a time. ") + kWhatToCopy};
        case Problem::wrongLength:
            return {"The clipboard holds no checksum",
                    "It holds " + std::to_string(pasted.digits) +
                        (pasted.digits == 1 ? " hexadecimal digit" : " hexadecimal digits") +
                        ", which is not the length of any checksum. " + kWhatToCopy};
        case Problem::notHexadecimal:
            return {"The clipboard holds no checksum",
                    std::string("It holds text that is not a checksum. ") + kWhatToCopy};
        case Problem::otherAlgorithm:
            return {"The clipboard's checksum is not of the algorithm it names",
                    otherAlgorithmText(pasted)};
        // none is listed for completeness; compareWithClipboard asks for this sheet only when
        // there is a problem, so the text below speaks of an empty clipboard.
        case Problem::empty:
        case Problem::none:
            break;
    }
    return {"The clipboard holds no checksum", std::string("It is empty. ") + kWhatToCopy};
}

// Makes the pending record that stands for a comparison until it is worked out. Callers register
// the same path and checksum with awaitComparison, because noticeComparedRecord matches the
// finished record on exactly that pair.
FileEntryRef comparedEntry(const std::string& path, const std::string& checksum, const char* note) {
    return TWFileEntry::make(images::pending(), path, checksum, "", note);
}

// Whether the record's expected value came from a list (an entry, or a list beside the file):
// such a row keeps its place and a comparison adds a row of its own. A computed record was
// compared with nothing (its expected value is its own checksum), and one compared before
// holds the clipboard's.
bool hasListReference(const TWFileEntry& record) {
    // All four conditions must hold. A row without an expected value, a computed one and one from
    // an earlier comparison each fail one of them, and are replaced in place.
    return !record.expected().empty() && record.state() != RecordState::computed &&
           record.reason() != kComparedNote && record.reason() != kTypedNote;
}

// The message sheet's title and text for the record a comparison gave.
std::pair<std::string, std::string> comparedSheet(const TWFileEntry& record) {
    const ChecksumVerdict verdict = verdictOf(record);
    const std::string name = lastPathComponent(record.filepath());
    const std::string expected = "Expected (from the clipboard): " + verdict.expected;
    const std::string what = verdict.algorithm + " checksum from the clipboard";
    switch (verdict.kind) {
        case ChecksumVerdict::Kind::matches:
            return {"The file matches the " + what,
                    name + "\n" + expected + "\nComputed: " + verdict.computed};
        case ChecksumVerdict::Kind::doesNotMatch:
            return {"The file does not match the " + what,
                    name + "\n" + expected + "\nComputed: " + verdict.computed};
        // There is no computed checksum to show in this case, so the sheet gives the reason in its
        // place.
        case ChecksumVerdict::Kind::notChecked:
            break;
    }
    return {"The file could not be compared with the " + what,
            name + ": " + verdict.reason + "\n" + expected};
}

}  // namespace

// Checks the clipboard before anything else, so a text without exactly one checksum ends in a
// message and leaves the list alone. After that the file comes from the selection or, failing
// that, from an open panel.
void TWTallwick::compareWithClipboard(const std::string& clipboardText) {
    const ClipboardChecksum pasted = checksumOnClipboard(clipboardText);
    if (pasted.problem != ClipboardChecksum::Problem::none) {
        const auto [title, message] = clipboardProblemSheet(pasted);
        sheets->beginMessageSheet(title, message);
        return;
    }
    // Comes before the selection is read, so that the row index is taken from, and used on, the
    // same state of records.
    catchUpWithWorker();
    const std::vector<std::size_t> selected = tableView_fileList->selectedRowIndexes();
    // No selection, several rows or an index past the end of records all lead to the panel.
    if (selected.size() == 1 && selected.front() < records.size()) {
        compareRow(selected.front(), pasted.checksum, kComparedNote);
        return;
    }
    OpenPanelSettings panel;
    panel.prompt = "Compare";
    panel.title = "Choose the file to compare with the clipboard's checksum";
    panel.directory = panelFolder(Panel::compare);
    panel.allowsMultipleSelection = false;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = false;
    // The checksum is captured by value because the callback may run after this function has
    // returned and pasted is gone.
    sheets->beginOpenSheet(panel, [this, checksum = pasted.checksum](
                                      int returnCode, const std::vector<std::string>& filenames) {
        didEndCompareSheet(returnCode, filenames, checksum);
    });
}

void TWTallwick::didEndCompareSheet(int returnCode, const std::vector<std::string>& filenames,
                                    const std::string& checksum) {
    // A cancelled panel leaves nothing behind, since the comparison is registered only once a file
    // is known.
    if (returnCode != 1 || filenames.empty()) {
        return;
    }
    rememberPanelChoice(Panel::compare, filenames.front());
    // Registered before the record is queued and the worker woken, so the finished record finds
    // its comparison waiting.
    awaitComparison(filenames.front(), checksum);
    pendingFiles->enqueue(comparedEntry(filenames.front(), checksum, kComparedNote));
    wakeWorker();
}

void TWTallwick::verifyAgainstChecksum(const FileEntryRef& row, const std::string& path,
                                       const std::string& checksum, ComparisonOutcome outcome) {
    catchUpWithWorker();
    // Looks for the record itself rather than trusting an index, as rows may have moved since the
    // caller picked it. A null row, or one no longer in the list, falls through to a comparison by
    // path, which adds a new row.
    const auto found = std::find(records.begin(), records.end(), row);
    if (row != nullptr && found != records.end()) {
        const auto index = static_cast<std::size_t>(found - records.begin());
        compareRow(index, checksum, kTypedNote, std::move(outcome));
        return;
    }
    awaitComparison(path, checksum, std::move(outcome));
    pendingFiles->enqueue(comparedEntry(path, checksum, kTypedNote));
    wakeWorker();
}

FileEntryRef TWTallwick::soleSelectedRecord() {
    catchUpWithWorker();
    const std::vector<std::size_t> selected = tableView_fileList->selectedRowIndexes();
    // Null stands for no selection, several rows or an index past the end, so callers must test
    // the result.
    if (selected.size() != 1 || selected.front() >= records.size()) {
        return nullptr;
    }
    return records[selected.front()];
}

// Starts a comparison for a row of the list; row must be a valid index into records. A row checked
// against a list stays and the comparison gets a row of its own, while another kind of row gives
// up its place.
void TWTallwick::compareRow(std::size_t row, const std::string& checksum, const char* note,
                            ComparisonOutcome outcome) {
    const FileEntryRef record = records[row];
    awaitComparison(record->filepath(), checksum, std::move(outcome));
    if (hasListReference(*record)) {
        pendingFiles->enqueue(comparedEntry(record->filepath(), checksum, note));
        wakeWorker();
    } else {
        // back() is the comparison that awaitComparison has just added. The old record is stored
        // there before replaceRows takes it out of the list, so that Undo can bring it back. In
        // the branch above replaced stays empty, and Undo merely removes the new row.
        comparisons_.back().replaced.push_back({row, record});
        replaceRows({row}, {comparedEntry(record->filepath(), checksum, note)});
    }
}

void TWTallwick::awaitComparison(const std::string& path, const std::string& checksum,
                                 ComparisonOutcome outcome) {
    comparisons_.push_back({path, checksum, std::move(outcome), {}});
}

// Completes the comparison that waits for this row's record, if there is one; other records pass
// without effect. Comparisons are added at the back and searched from the front, so of two with
// the same path and checksum the older is completed first.
void TWTallwick::noticeComparedRecord(std::size_t row) {
    const TWFileEntry& record = *records[row];
    const auto awaited =
        std::find_if(comparisons_.begin(), comparisons_.end(), [&record](const Comparison& c) {
            return c.path == record.filepath() && c.checksum == record.expected();
        });
    if (awaited == comparisons_.end()) {
        return;
    }
    // Moved out because the entry is erased before the outcome is called. By then no iterator into
    // comparisons_ is in use, so the outcome may itself start another comparison.
    const ComparisonOutcome outcome = std::move(awaited->outcome);
    // Undo takes the compared row out and puts back the one it replaced.
    undo_.did({outcome ? "Verify Against a Checksum" : "Compare with Clipboard",
               std::move(awaited->replaced),
               {{row, records[row]}}});
    // Has to follow the undo step, which takes over the entry's replaced rows. Erasing it also
    // means that a comparison is reported once.
    comparisons_.erase(awaited);
    tableView_fileList->selectRow(row);
    // A caller that gave an outcome receives the record and reports it itself; the sheet below is
    // for comparisons started without one, as those from the clipboard are.
    if (outcome) {
        outcome(records[row]);
        return;
    }
    const auto [title, message] = comparedSheet(record);
    sheets->beginMessageSheet(title, message);
}
