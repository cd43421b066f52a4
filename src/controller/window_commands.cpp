// The window's commands: Add, Remove, Recalculate (all, selected, failed), Save and opening files
// from outside.
#include <algorithm>
#include <optional>
#include <unordered_set>

#include "controller/record_words.h"
#include "controller/tallwick.h"
#include "intake/list_format.h"
#include "intake/sfv_writer.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

void TWTallwick::addClicked() {
    OpenPanelSettings panel;
    panel.prompt = "Add";
    panel.title = "Add files or folder contents";
    panel.directory = panelFolder(Panel::add);
    panel.allowsMultipleSelection = true;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = true;
    sheets->beginOpenSheet(panel,
                           [this](int returnCode, const std::vector<std::string>& filenames) {
                               didEndOpenSheet(returnCode, filenames);
                           });
}

void TWTallwick::didEndOpenSheet(int returnCode, const std::vector<std::string>& filenames) {
    if (returnCode == 1) {
        if (!filenames.empty()) {
            rememberPanelChoice(Panel::add, filenames.front());
        }
        addPaths(filenames);
    }
}

void TWTallwick::removeClicked() {
    catchUpWithWorker();
    // A selection goes before the filter and is removed without a question. An empty list takes
    // this way too: no rows are found and only the window is updated.
    if (!tableView_fileList->selectedRowIndexes().empty() || records.empty()) {
        removeSelectedRecords();
        return;
    }
    // When the table names the rows its filter shows, the question is about those alone; without a
    // value it is about the whole list.
    if (std::optional<std::vector<std::size_t>> shown = tableView_fileList->rowsShownByFilter()) {
        askToRemoveShownRows(*shown);
        return;
    }
    sheets->beginAlertSheet("Confirm Removal", "Removal All", "Cancel",
                            "You sure you want to ditch all of the entries? They're so cute!",
                            [this](int returnCode) { didEndRemoveAllSheet(returnCode); });
}

void TWTallwick::didEndRemoveAllSheet(int returnCode) {
    if (returnCode == 1) {
        catchUpWithWorker();
        // The rows are counted at the answer and not when the sheet opened, so records that
        // arrived in between are removed as well.
        std::vector<std::size_t> rows(records.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            rows[row] = row;
        }
        removeRowsUndoably(rows, "Remove All");
    }
}

// The rows must lie inside the list, ascend and hold no duplicates: each one indexes `records`
// directly, and a step keeps its `before` by ascending row. The callers here see to that before
// they call.
void TWTallwick::removeRowsUndoably(const std::vector<std::size_t>& rows,
                                    const std::string& title) {
    if (!rows.empty()) {
        UndoSteps::Step step{title, {}, {}};
        step.before.reserve(rows.size());
        for (const std::size_t row : rows) {
            // Rows and records are noted before the removal, while the numbers still fit the list.
            // Removing rows 1 and 3 of five stores 1 and 3, not the 1 and 2 that taking them out
            // one by one would give.
            step.before.push_back({row, records[row]});
        }
        records.removeRows(rows);
        undo_.did(std::move(step));
    }
    updateUI();
}

void TWTallwick::undoClicked() {
    catchUpWithWorker();
    // False means there was no step to undo, so the list is unchanged and the window needs no
    // update.
    if (undo_.undo(records)) {
        updateUI();
    }
}

void TWTallwick::redoClicked() {
    catchUpWithWorker();
    if (undo_.redo(records)) {
        updateUI();
    }
}

// The question names the rows shown; the answer removes those very records, wherever they
// stand by then.
void TWTallwick::askToRemoveShownRows(const std::vector<std::size_t>& shown) {
    std::vector<FileEntryRef> shownRecords;
    for (std::size_t row : shown) {
        // Rows past the end are dropped here, so the number in the question is the number of
        // records held for the answer.
        if (row < records.size()) {
            shownRecords.push_back(records[row]);
        }
    }
    if (shownRecords.empty()) {
        return;  // the filter shows nothing: nothing to remove
    }
    const std::size_t count = shownRecords.size();
    sheets->beginAlertSheet(
        "Confirm Removal", "Remove", "Cancel",
        "Remove the " + std::to_string(count) + (count == 1 ? " row shown?" : " rows shown?"),
        [this, shownRecords = std::move(shownRecords)](int returnCode) {
            if (returnCode == 1) {
                removeRecords(shownRecords);
            }
        });
}

// Finds the records by pointer in one walk down the list, which yields the rows ascending and
// without duplicates, as removeRowsUndoably needs. A record that has left the list since matches
// nothing; if none is left, no undo step is made.
void TWTallwick::removeRecords(const std::vector<FileEntryRef>& gone) {
    catchUpWithWorker();
    std::unordered_set<const TWFileEntry*> goneSet;
    for (const FileEntryRef& record : gone) {
        goneSet.insert(record.get());
    }
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < records.size(); ++row) {
        if (goneSet.contains(records[row].get())) {
            rows.push_back(row);
        }
    }
    removeRowsUndoably(rows, "Remove");
}

void TWTallwick::removeSelectedRecords() {
    catchUpWithWorker();
    std::vector<std::size_t> rows;
    for (std::size_t row : tableView_fileList->selectedRowIndexes()) {
        // A selected index may lie past the end of the list, and removeRowsUndoably does not test
        // for it.
        if (row < records.size()) {
            rows.push_back(row);
        }
    }
    // Duplicates are dropped only between neighbours, so the sort comes first: 4, 1, 4 becomes 1,
    // 4, 4 and then 1, 4. A row left in twice would put its record into the undo step twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    removeRowsUndoably(rows, "Remove");
}

// Every path goes through processPath again, in the order of the list. Unlike recalculateRows,
// this hands on no expected checksum, only the path.
void TWTallwick::recalculateClicked() {
    catchUpWithWorker();
    // The copy keeps the records alive and in order; after the clear there would be no paths left
    // to walk.
    const std::vector<FileEntryRef> copy(records.begin(), records.end());
    records.clear();
    for (const FileEntryRef& record : copy) {
        processPath(record->filepath());
    }
    updateUI();
}

void TWTallwick::recalculateSelectedRecords() {
    catchUpWithWorker();
    // The selection is read after catching up, so its indexes are used on the list as it stands
    // then.
    recalculateRows(tableView_fileList->selectedRowIndexes());
}

void TWTallwick::recalculateFailedAndErrors() {
    catchUpWithWorker();
    recalculateRows(failedAndErrorRows());
}

// Gives the rows in ascending order. Records whose expected value is `sentinels::unknown` are left
// out even when they failed, just as recalculateRows passes them over.
std::vector<std::size_t> TWTallwick::failedAndErrorRows() const {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < records.size(); ++row) {
        const TWFileEntry& record = *records[row];
        const RecordState state = classify(record);
        if ((state == RecordState::failed || state == RecordState::error) &&
            record.expected() != sentinels::unknown) {
            rows.push_back(row);
        }
    }
    return rows;
}

namespace {

// The entry that checks a record's file again against the same reference: its expected
// checksum, or none for a computed record, whose expected value is only its own checksum.
FileEntryRef recalculatedEntry(const TWFileEntry& record) {
    const bool computed = classify(record) == RecordState::computed;
    return TWFileEntry::make(images::pending(), record.filepath(),
                             computed ? std::string() : record.expected(), "");
}

// Whether the record is a checksum list's own error (too large, no entries, not readable):
// checking it again means reading the list again, not checksumming the list as a file.
bool isListsOwnError(const TWFileEntry& record) {
    // All three conditions count: an error with an expected checksum is a file that was checked
    // against something, so it is checksummed again even if its name looks like a list's.
    return classify(record) == RecordState::error && record.expected().empty() &&
           listFormatOfName(record.filepath()) != ListFormat::none;
}

}  // namespace

// Sorts the rows into two kinds: a list's own error leads to reading that list again, the others
// get a fresh entry for the worker. For rows 5, 2, 5 where row 2 is a list's error, `again` holds
// 5, `entries` its one new entry and `lists` the path from row 2.
void TWTallwick::recalculateRows(std::vector<std::size_t> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::size_t> again;
    std::vector<FileEntryRef> entries;
    std::vector<std::string> lists;
    for (std::size_t row : rows) {
        // The range test stands first because the second test reads the record at that row.
        if (row >= records.size() || records[row]->expected() == sentinels::unknown) {
            continue;
        }
        if (isListsOwnError(*records[row])) {
            lists.push_back(records[row]->filepath());
            continue;
        }
        entries.push_back(recalculatedEntry(*records[row]));
        again.push_back(row);
    }
    // The lists come second: readListsAgain looks for its rows in the list as replaceRows leaves
    // it.
    replaceRows(std::move(again), std::move(entries));
    readListsAgain(lists);
}

void TWTallwick::readListsAgain(const std::vector<std::string>& lists) {
    if (lists.empty()) {
        return;
    }
    // The rows replaced just before have moved the others: the lists' rows are found anew.
    std::vector<std::size_t> now;
    for (std::size_t row = 0; row < records.size(); ++row) {
        // The path alone is not enough, since another record may have the same path without being
        // the list's error; that one stays.
        if (std::find(lists.begin(), lists.end(), records[row]->filepath()) != lists.end() &&
            isListsOwnError(*records[row])) {
            now.push_back(row);
        }
    }
    // The old error rows go before the lists are read, so a new result does not stand beside the
    // error it replaces.
    records.removeRows(std::move(now));
    processFiles(lists, addOptions());
    updateUI();
    wakeWorker();
}

// Queues the new entries and takes the old rows out; the entries do not go into the old places.
// The worker is woken last, when the queue is filled and the rows are gone.
void TWTallwick::replaceRows(std::vector<std::size_t> rows, std::vector<FileEntryRef> entries) {
    // Empty when the chosen rows were all skipped or were lists' own errors; then the window and
    // the worker are left alone.
    if (rows.empty()) {
        return;
    }
    for (FileEntryRef& entry : entries) {
        pendingFiles->enqueue(std::move(entry));
    }
    records.removeRows(std::move(rows));
    updateUI();
    wakeWorker();
}

// The answer is true whatever becomes of the path; it tells nothing about whether the file could
// be read.
bool TWTallwick::openFile(const std::string& path) {
    addPaths({path});
    return true;
}

void TWTallwick::openFiles(const std::vector<std::string>& paths) {
    if (!paths.empty()) {
        addPaths(paths);
    }
}

// Carries `afterSaved` through the warning and the save panel to didEndSaveSheet, which calls it
// once the list is written. With no records, or when the user cancels on the way, it is dropped
// without being called.
void TWTallwick::saveThen(std::function<void()> afterSaved) {
    catchUpWithWorker();
    if (records.empty()) {
        return;
    }
    // A list saved from files that differ or are missing is no longer the list they came
    // from: the user says so first.
    const std::string changes = saveChangesWarning(records);
    // No warning text means there is nothing to confirm, so the panel opens at once.
    if (changes.empty()) {
        beginSavePanel(std::move(afterSaved));
        return;
    }
    sheets->beginAlertSheet("Save the list as the files are now?", "Save", "Cancel", changes,
                            [this, afterSaved = std::move(afterSaved)](int returnCode) {
                                if (returnCode == 1) {
                                    beginSavePanel(afterSaved);
                                }
                            });
}

void TWTallwick::beginSavePanel(std::function<void()> afterSaved) {
    SavePanelSettings panel;
    panel.prompt = "Save";
    panel.title = "Save";
    panel.requiredFileType = "sfv";
    panel.directory = panelFolder(Panel::save);
    panel.proposedName = proposedListName();
    // The types must keep the order of saveFormats(): the panel answers with an index, and
    // didEndSaveSheet looks it up in that same list.
    for (const SaveFormatInfo& format : saveFormats()) {
        panel.fileTypes.push_back({std::string(format.title), std::string(format.extension)});
    }
    sheets->beginSaveSheet(panel,
                           [this, afterSaved = std::move(afterSaved)](
                               int returnCode, const std::string& filename, std::size_t fileType) {
                               didEndSaveSheet(returnCode, filename, fileType, afterSaved);
                           });
}

namespace {

// What a save left out, in words; "" when it left out nothing.
std::string leftOutMessage(const SaveOutcome& outcome, SaveFormat format,
                           const std::string& listName) {
    std::string message;
    const std::size_t names = outcome.leftOutNames;
    if (names > 0) {
        // One name left out of an SFV list called a.sfv reads "1 file name holds a line break,
        // which a checksum list cannot carry; it was not saved in a.sfv."
        message = std::to_string(names) + (names == 1 ? " file name holds" : " file names hold") +
                  (format == SaveFormat::sfv ? " a line break, which a checksum list cannot carry"
                                             : " a NUL byte") +
                  "; " + (names == 1 ? "it was" : "they were") + " not saved in " + listName + ".";
    }
    const std::size_t others = outcome.leftOutOtherAlgorithm;
    if (others > 0) {
        // The format's algorithm is read only when files were left out because of theirs, so a
        // format that reports such files must have one.
        const std::string_view algorithm = algorithmTitle(*saveFormatInfo(format).algorithm);
        message += std::string(message.empty() ? "" : " ") + std::to_string(others) +
                   (others == 1 ? " file was" : " files were") +
                   " checksummed with another algorithm than " + std::string(algorithm) + " and " +
                   (others == 1 ? "is" : "are") + " not in " + listName + ".";
    }
    return message;
}

}  // namespace

void TWTallwick::didEndSaveSheet(int returnCode, const std::string& filename, std::size_t fileType,
                                 const std::function<void()>& afterSaved) {
    catchUpWithWorker();
    // The list is tested again after catching up, as it may have been emptied while the panel was
    // open.
    if (returnCode != 1 || records.empty() || filename.empty()) {
        return;
    }
    // A name's own list extension chooses the format; otherwise the type chosen in the panel
    // does, and its extension is added.
    std::string path = filename;
    // With the type whose extension is sfv chosen, a name "sums" becomes "sums.sfv", while
    // "sums.sfv" keeps its name whatever type was chosen.
    std::optional<SaveFormat> format = saveFormatOfPath(path);
    if (!format) {
        const SaveFormatInfo& chosen =
            saveFormats().at(fileType < saveFormats().size() ? fileType : 0);
        format = chosen.format;
        path.push_back('.');
        path.append(chosen.extension);
    }
    const SaveOutcome outcome = saveSFVFile(records, _applicationVersion(), path, *format);
    const std::string leftOut = leftOutMessage(outcome, *format, lastPathComponent(path));
    // A failed save leaves the saved mark alone and does not run `afterSaved`, so a quit that
    // waited for it does not happen.
    if (!outcome.ok) {
        sheets->beginMessageSheet("The list could not be saved", outcome.error);
        return;
    }
    // Reached also when some files were left out: the save still counts, and the message below
    // names what is missing.
    markSaved();
    rememberPanelChoice(Panel::save, path);
    if (onListUsed) {
        onListUsed(path);
    }
    if (!leftOut.empty()) {
        sheets->beginMessageSheet("Some files were left out", leftOut);
    }
    // The action may be empty, and calling an empty std::function throws. It comes last because it
    // may be the quit.
    if (afterSaved) {
        afterSaved();
    }
}
