// Compare with Clipboard: a file checked against a checksum the user copied, from a web page
// or a mail, in place of a list.
#include "controller/tallwick.h"
#include "intake/clipboard_checksum.h"
#include "platform/file_system.h"

namespace {

// What the compared record carries as its reason, shown in the row's tooltip.
constexpr const char* kComparedNote = "Compared with the checksum from the clipboard";

constexpr const char* kWhatToCopy =
    "Copy one checksum of 8, 32, 40, 64 or 128 hexadecimal digits, then choose Compare with "
    "Clipboard again.";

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
        case Problem::empty:
        case Problem::none:
            break;
    }
    return {"The clipboard holds no checksum", std::string("It is empty. ") + kWhatToCopy};
}

FileEntryRef comparedEntry(const std::string& path, const std::string& checksum) {
    return TWFileEntry::make(images::pending(), path, checksum, "", kComparedNote);
}

}  // namespace

void TWTallwick::compareWithClipboard(const std::string& clipboardText) {
    const ClipboardChecksum pasted = checksumOnClipboard(clipboardText);
    if (pasted.problem != ClipboardChecksum::Problem::none) {
        const auto [title, message] = clipboardProblemSheet(pasted);
        sheets->beginMessageSheet(title, message);
        return;
    }
    catchUpWithWorker();
    const std::vector<std::size_t> selected = tableView_fileList->selectedRowIndexes();
    if (selected.size() == 1 && selected.front() < records.size()) {
        const std::size_t row = selected.front();
        replaceRows({row}, {comparedEntry(records[row]->filepath(), pasted.checksum)});
        return;
    }
    OpenPanelSettings panel;
    panel.prompt = "Compare";
    panel.title = "Choose the file to compare with the clipboard's checksum";
    panel.directory = homeDirectory();
    panel.allowsMultipleSelection = false;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = false;
    sheets->beginOpenSheet(panel, [this, checksum = pasted.checksum](
                                      int returnCode, const std::vector<std::string>& filenames) {
        didEndCompareSheet(returnCode, filenames, checksum);
    });
}

void TWTallwick::didEndCompareSheet(int returnCode, const std::vector<std::string>& filenames,
                                    const std::string& checksum) {
    if (returnCode != 1 || filenames.empty()) {
        return;
    }
    pendingFiles->enqueue(comparedEntry(filenames.front(), checksum));
    wakeWorker();
}
