// File > Export Report: the list as CSV for a spreadsheet.
#include "controller/record_words.h"
#include "controller/tallwick.h"
#include "intake/csv_report.h"
#include "platform/argument_paths.h"
#include "platform/file_system.h"
#include "platform/file_writer.h"
#include "platform/path_text.h"

namespace {

// The folder that holds the record's file, as an absolute path.
std::string absoluteFolder(const std::string& filepath) {
    // The folder part may be relative or empty: with a working folder of "/data", "sub/a.bin"
    // gives "/data/sub" and a bare "a.bin" gives "/data". If the working folder cannot be found,
    // "/" stands in for it.
    std::string folder = stringByDeletingLastPathComponent(filepath);
    if (folder.starts_with('/')) {
        return folder;
    }
    int error = 0;
    const std::string here = workingFolderPath(error).value_or("/");
    return folder.empty() ? here : stringByAppendingPathComponent(here, folder);
}

// The status word goes through classify(), so a row's status agrees with the counter that the
// record was added to.
ReportRow reportRowOf(const TWFileEntry& record) {
    ReportRow row;
    row.status = std::string(recordStateName(classify(record)));
    row.file = lastPathComponent(record.filepath());
    row.folder = absoluteFolder(record.filepath());
    row.expected = recordExpectedShown(record);
    row.result = record.result();
    row.algorithm = recordAlgorithmTitle(record);
    row.reason = record.reason();
    return row;
}

}  // namespace

std::string TWTallwick::reportText() {
    // Comes before the list is measured and read, so the rows show the list as it stands after
    // catching up.
    catchUpWithWorker();
    std::vector<ReportRow> rows;
    rows.reserve(records.size());
    for (const FileEntryRef& record : records) {
        rows.push_back(reportRowOf(*record));
    }
    return csvReportText(rows);
}

void TWTallwick::exportReportClicked() {
    if (records.empty()) {
        return;
    }
    SavePanelSettings panel;
    panel.prompt = "Export";
    panel.title = "Export Report";
    panel.requiredFileType = "csv";
    panel.fileTypes.push_back({"CSV report", "csv"});
    panel.directory = panelFolder(Panel::exportReport);
    panel.proposedName = proposedReportName();
    // The callback holds a bare pointer to this controller, which must therefore still exist when
    // the sheet is answered.
    sheets->beginSaveSheet(panel, [this](int returnCode, const std::string& filename, std::size_t) {
        didEndExportSheet(returnCode, filename);
    });
}

void TWTallwick::didEndExportSheet(int returnCode, const std::string& filename) {
    if (returnCode != 1 || filename.empty()) {
        return;
    }
    // The extension is compared without regard to case: "sums.CSV" is kept as it is, while
    // "sums.txt" becomes "sums.txt.csv".
    const std::string path =
        lowercaseString(pathExtension(filename)) == "csv" ? filename : filename + ".csv";
    // The text is built only now, so changes to the list while the sheet was open are in the
    // report.
    const WriteOutcome outcome = saveFileContents(path, reportText());
    // A failed write returns early, so the panel's remembered folder stays as it was.
    if (!outcome.ok) {
        sheets->beginMessageSheet("The report could not be exported", outcome.error);
        return;
    }
    markSaved();
    rememberPanelChoice(Panel::exportReport, path);
}
