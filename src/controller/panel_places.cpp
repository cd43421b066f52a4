// Where the panels open and what they propose: each opens where it last chose, and Save and
// Export start from the list the user read.
#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "intake/list_format.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

namespace {

// The list extension for the algorithm of the first record that has a checksum.
std::string listExtensionOf(const RecordList& records) {
    for (const FileEntryRef& record : records) {
        const std::string& result = record->result();
        if (result.empty() || result == sentinels::missing || result == sentinels::unreadable) {
            continue;
        }
        return std::string(
            saveFormatInfo(saveFormatForAlgorithm(algorithmForChecksum(result))).extension);
    }
    return std::string(saveFormatInfo(SaveFormat::sfv).extension);
}

}  // namespace

std::string TWTallwick::panelFolder(Panel panel) const {
    const std::string& chosen = panelFolders_[static_cast<std::size_t>(panel)];
    if (!chosen.empty()) {
        return chosen;
    }
    if ((panel == Panel::save || panel == Panel::exportReport) && !lastListPath.empty()) {
        return stringByDeletingLastPathComponent(lastListPath);
    }
    return homeDirectory();
}

void TWTallwick::rememberPanelChoice(Panel panel, const std::string& chosen) {
    const std::string folder = stringByDeletingLastPathComponent(chosen);
    if (!folder.empty()) {
        panelFolders_[static_cast<std::size_t>(panel)] = folder;
    }
}

std::string TWTallwick::proposedListName() const {
    return lastListPath.empty() ? "checksums." + listExtensionOf(records)
                                : lastPathComponent(lastListPath);
}

std::string TWTallwick::proposedReportName() const {
    if (lastListPath.empty()) {
        return "checksums report.csv";
    }
    std::string name = lastPathComponent(lastListPath);
    const std::string extension = pathExtension(name);
    if (!extension.empty() && extension.size() + 1 < name.size()) {
        name.resize(name.size() - extension.size() - 1);
    }
    return name + " report.csv";
}
