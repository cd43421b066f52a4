#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "checksum/checksum.h"
#include "controller/counts.h"
#include "controller/job_progress.h"
#include "controller/outlets.h"
#include "controller/sheets.h"
#include "controller/undo_steps.h"
#include "intake/path_intake.h"
#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_list.h"
#include "model/record_sink.h"
#include "platform/file_system.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "worker/file_reader.h"
#include "worker/worker.h"

class WorkerLink;

// The one controller: it owns the finished list and the pending queue, runs the worker,
// and drives the window through its outlets. It composes the pieces that do the work: the
// worker (worker/), intake and the list readers and writers (intake/).
class TWTallwick : public Outlets {
public:
    // The version of this build ("" when the build has none).
    static std::string buildVersion();
    // How many files the worker checksums at once unless told otherwise: one per core this
    // process may use, at most mostWorkerThreads.
    static int defaultWorkerThreads();
    static int mostWorkerThreads();

    TWTallwick(const Outlets& outlets, MainThread& mainThread,
               std::string version = buildVersion());
    // Ends the worker thread if termination has not.
    ~TWTallwick();
    TWTallwick(const TWTallwick&) = delete;
    TWTallwick& operator=(const TWTallwick&) = delete;

    // --- start-up and termination (controller/tallwick.cpp)
    struct StartOptions {
        bool startWorker = true;     // false: the front end runs addFiles itself
        double passInterval = 0.5;   // seconds between two worker passes
        bool reportProgress = true;  // false: nothing shows how far a file has been read
        int workerThreads = 1;       // files checksummed at once
    };
    // Makes the list and the queue, starts the worker, sets the flag, lets the window set
    // itself up, disables Stop, updates the summary and shows the window.
    void applicationWillFinishLaunching(StartOptions options);
    void applicationWillFinishLaunching() { applicationWillFinishLaunching(StartOptions()); }
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Drops what still waits, stops the worker at its next check, releases it from any
    // hand-off and joins it. Called on the main thread as the main loop ends.
    void applicationWillTerminate();
    std::string _applicationVersion() const { return version_; }

    // --- the worker (worker/worker.h)
    // One checksum pass: empties the pending queue. Runs on the worker thread (or on the
    // main thread of a front end that started no worker).
    void addFiles();
    // Whether the worker has nothing in hand: no pass works and none is due. With the
    // pending queue empty and the main thread's inbox run, every record is in.
    bool workerIsIdle() const;
    // Stop: the pass at work drops what it has not finished; while none works, nothing.
    void stopClicked();
    // Files were added: the worker takes them now, with the pop-up's choice as it is now.
    void wakeWorker();

    // --- intake (controller/tallwick.cpp, through intake/'s PathIntake and list reader);
    // main thread. Each call is one intake, after which the worker is woken: within it a
    // folder met twice, by any way, is walked once. The outcome tells which paths were
    // skipped for their hidden names.
    PathIntake::Outcome processFiles(const std::vector<std::string>& paths,
                                     PathIntake::Options options = {});
    void processPath(const std::string& path) { processFiles({path}); }
    // Whether a file added alone (Add, a drop, opening it) that a checksum list beside it
    // names is checked against that list; the window sets it from its settings.
    bool verifyWithListBesideFile = false;
    // The checksum list handed in last (added, dropped, opened), by its path; "" before any:
    // the printed list is titled by its name.
    std::string lastListPath;
    // A checksum list the user opened or saved, by its path, for the window's Open Recent.
    std::function<void(const std::string&)> onListUsed;

    // --- where the panels open and the names they propose (controller/panel_places.cpp)
    enum class Panel { add, save, exportReport, compare };
    // The folder the panel last chose in; before that, for Save and Export the folder of the
    // list read last, else the home folder.
    std::string panelFolder(Panel panel) const;
    void rememberPanelChoice(Panel panel, const std::string& chosen);
    // What Save proposes: the name of the list read last, else "checksums." with the list
    // extension of the records' algorithm ("sfv" for CRC-32, "sha256", ...).
    std::string proposedListName() const;
    // What Export proposes: "NAME report.csv", NAME the list's name without its extension,
    // else "checksums".
    std::string proposedReportName() const;
    // The intake options of a file the user adds.
    PathIntake::Options addOptions() const;
    // Takes in the paths the user adds (Add, a drop, opening files) as one intake; the status
    // line then says how many of them were skipped for their hidden names, until the next.
    void addPaths(const std::vector<std::string>& paths);
    // Reads the checksum list at `path` by the format its name tells (SFV for any other name).
    void parseSFVFile(const std::string& path);

    // --- summary and progress (controller/progress_display.cpp); main thread
    void updateUI();
    void initProgress(const std::string& status, double minimum, double maximum);
    void updateProgress(double value, const std::string& status);
    void endProgress();
    // The whole job's figures, shown beside the status line while a pass works.
    void showJobProgress(const JobFigures& figures);
    // The job is over: its figures go (endProgress does this too).
    void endJobProgress();
    // A Stop has ended the pass: the status line says how many files it left unchecked.
    void showStopped(std::uint64_t notChecked);
    // Appends one record at the end of `records` and tells the table.
    void appendRecord(FileEntryRef record);
    const Counts& counts() { return counter_.update(records); }

    // --- window commands (controller/window_commands.cpp); main thread
    void addClicked();
    void didEndOpenSheet(int returnCode, const std::vector<std::string>& filenames);
    void removeClicked();
    void didEndRemoveAllSheet(int returnCode);
    void removeSelectedRecords();
    // Edit > Undo and Redo of Remove, Remove All and Compare with Clipboard: the rows come
    // back where they were (controller/window_commands.cpp).
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }
    std::string undoTitle() const { return undo_.undoTitle(); }
    std::string redoTitle() const { return undo_.redoTitle(); }
    void undoClicked();
    void redoClicked();
    void recalculateClicked();
    // Checks the selected rows' files again against the values they were expected to have:
    // their records go, and new ones come at the end as the worker finishes them. A row whose
    // listed value no algorithm makes stays as it is: there is nothing to check it against.
    void recalculateSelectedRecords();
    // The same for every row that failed or is an error.
    void recalculateFailedAndErrors();
    // The rows recalculateFailedAndErrors checks again, in the table's order: failed and error
    // rows whose listed value names an algorithm (or that have none).
    std::vector<std::size_t> failedAndErrorRows() const;
    bool openFile(const std::string& path);
    // Files opened together (the command line, a file manager's selection): one intake.
    void openFiles(const std::vector<std::string>& paths);
    // Asks first when files differ from their list or are missing (saveChangesWarning).
    void saveClicked() { saveThen({}); }
    // Save, and once the list has been written, `afterSaved` (quitting after Save…).
    void saveThen(std::function<void()> afterSaved);
    // `fileType`: the save format chosen in the panel (an index of saveFormats()).
    void didEndSaveSheet(int returnCode, const std::string& filename, std::size_t fileType = 0,
                         const std::function<void()>& afterSaved = {});

    // --- comparing with a checksum the user copied (controller/compare_clipboard.cpp); main
    // thread. `clipboardText` is what the clipboard holds, which should be one checksum
    // (intake/clipboard_checksum.h). With one row selected, its file is checked against it
    // (compareRow); otherwise the open panel asks for one file, whose row is added checked
    // against it. The checksum's length chooses the algorithm, whatever the pop-up shows.
    // Once the compared record arrives, a message sheet tells its outcome with both values,
    // and its row is selected and brought into view. Anything else on the clipboard: a
    // message sheet says what it should hold.
    void compareWithClipboard(const std::string& clipboardText);
    // The file chosen to compare with `checksum` (upper-case digits).
    void didEndCompareSheet(int returnCode, const std::vector<std::string>& filenames,
                            const std::string& checksum);

    // --- verifying a file against a checksum the user types (controller/compare_clipboard.cpp);
    // main thread. The same comparison as Compare with Clipboard's, its row in the table and
    // counted, but its outcome goes to `outcome` with the record once it arrives, in place of
    // a message sheet. While `row` is still in the list, its file is checked as compareRow
    // does (so a row an earlier typed checksum gave is replaced: pass that record to check the
    // same file again); otherwise (no row, or one removed since) the file at `path` gets a row
    // of its own. `checksum`: upper-case digits (ClipboardChecksum::checksum).
    using ComparisonOutcome = std::function<void(const FileEntryRef& record)>;
    void verifyAgainstChecksum(const FileEntryRef& row, const std::string& path,
                               const std::string& checksum, ComparisonOutcome outcome);
    // The record of the one selected row; null unless exactly one row is selected.
    FileEntryRef soleSelectedRecord();

    // --- the report (controller/export_report.cpp); main thread
    // Asks where to write the report, unless the list is empty.
    void exportReportClicked();
    // Writes the report at `filename` (".csv" added when it has another extension); a
    // failure is told in a message sheet.
    void didEndExportSheet(int returnCode, const std::string& filename);

    // --- quitting with unsaved results (controller/unsaved_results.cpp); main thread
    // Whether the list holds records that were never saved as a list or exported as a report
    // since they changed last.
    bool hasUnsavedRecords() const;
    // Asks "Save the checksums of N files before quitting?" (Save…, Don't Save, Cancel) and
    // runs `quit` after a save or for Don't Save; Cancel runs nothing.
    void askBeforeQuitting(std::function<void()> quit);
    // The list as CSV (intake/csv_report.h), in the table's order.
    std::string reportText();

    // --- the file table (controller/file_table.cpp); main thread
    // What a cell shows: the file's name in the "filepath" column, elsewhere the record's
    // value under the column's identifier; nothing when the record holds none.
    using CellValue = std::variant<std::monostate, ImageName, std::string>;
    CellValue objectValueForTableColumn(const std::string& column, std::size_t row) const;
    bool acceptDrop(const std::vector<std::string>& filenames);
    void didClickTableColumn(const std::string& column);
    void sortWithDescriptor(const std::string& key, bool ascending);
    // Puts the records in the order `orderOf` gives for them as they stand once every record
    // the worker finished is in (row numbers, as RecordList::reorder takes them): for the
    // columns the window shows beside the record's values (controller/record_order.cpp).
    void sortRecords(const std::function<std::vector<std::size_t>(const RecordList&)>& orderOf);

    // Replaces how the worker opens files (tests make it fail); null restores the real one.
    void setFileOpener(FileOpener* opener);
    // Replaces the rule that tells which disks rotate; null restores the real one.
    void setDiskRule(DiskRule* rule);

    RecordList records;
    std::unique_ptr<AIQueue<const TWFileEntry>> pendingFiles;
    std::atomic<bool> continueProcessing{false};

private:
    // Where intake's error records go: appended to `records`, the window updated after each.
    class IntakeRecords : public RecordSink {
    public:
        explicit IntakeRecords(TWTallwick& owner) : owner_(owner) {}
        void takeRecord(FileEntryRef record) override;

    private:
        TWTallwick& owner_;
    };
    IntakeRecords intakeRecords_{*this};

    NotificationCenter::Token removeObserver_ = 0;
    MainThread& mainThread_;
    const std::string version_;
    RecordCounter counter_;
    // The list as it was when it was last saved or exported: its revision and its length.
    struct SavedMark {
        std::uint64_t revision = 0;
        std::size_t size = 0;
        bool operator==(const SavedMark&) const = default;
    };
    SavedMark saved_;
    std::array<std::string, 4> panelFolders_;  // by Panel: where each chose last
    void markSaved() { saved_ = {records.revision(), records.size()}; }
    // What the status line says while no pass shows a file: the last add's skipped names.
    std::string intakeNote_;
    JobProgress jobProgress_;

    // Runs what the worker has handed over and the main thread not yet taken, so that a
    // command acts on every record finished before it.
    void catchUpWithWorker();
    // Checks the records at `rows` again, as recalculateSelectedRecords describes.
    void recalculateRows(std::vector<std::size_t> rows);
    // Queues `entries` in place of the records at `rows` (ascending, distinct, each in the
    // list): those records go, and the worker's new ones come at the end.
    void replaceRows(std::vector<std::size_t> rows, std::vector<FileEntryRef> entries);
    // Takes out the rows of lists' own errors, named by `lists`, and reads those lists again.
    void readListsAgain(const std::vector<std::string>& lists);
    // Asks whether to remove the records of the rows `shown` (a filter hides the others).
    void askToRemoveShownRows(const std::vector<std::size_t>& shown);
    // Removes the records `gone` from the list, wherever they stand.
    void removeRecords(const std::vector<FileEntryRef>& gone);
    // Compares the record at `row` with `checksum`: a row from a list stays and the
    // comparison comes as a row of its own; any other row is replaced by it. `note`: the
    // compared record's reason, telling where the checksum came from.
    void compareRow(std::size_t row, const std::string& checksum, const char* note,
                    ComparisonOutcome outcome = nullptr);
    // The comparisons whose records have not arrived yet. A record is known as one by its path
    // and its expected value, since an error record carries why it failed as its reason; the
    // first that fits is taken. A Stop forgets them all. One with an outcome tells it there;
    // one without, in a message sheet.
    struct Comparison {
        std::string path;
        std::string checksum;
        ComparisonOutcome outcome;
        std::vector<UndoSteps::Placed> replaced;  // the row the comparison took the place of
    };
    std::vector<Comparison> comparisons_;
    void awaitComparison(const std::string& path, const std::string& checksum,
                         ComparisonOutcome outcome = nullptr);
    UndoSteps undo_;
    // Takes out `rows` (ascending, within the list) as one step Undo can take back.
    void removeRowsUndoably(const std::vector<std::size_t>& rows, const std::string& title);
    // The record at `row` has just arrived: if it is an awaited comparison, tell its outcome.
    void noticeComparedRecord(std::size_t row);
    // The save panel, whose end saves the list.
    void beginSavePanel(std::function<void()> afterSaved);

    FileOpener* fileOpener_ = nullptr;  // the worker's opener; null for the real one
    DiskRule* diskRule_ = nullptr;      // the same for the disk rule
    std::unique_ptr<WorkerLink> workerLink_;
    std::unique_ptr<Worker> worker_;
};
