/*
 * Carries the controller's state to the window's controls: new rows, the counts, the bar and
 * status line of the current step, and the line and title percentage of the whole job.
 * appendRecord announces a row at once but leaves the counts to the next updateUI. initProgress
 * sets the bar's range and reveals it, updateProgress moves it, and endProgress hides it and also
 * ends the job's display. The job's smoothed pace lasts across calls in jobProgress_ until
 * endJobProgress clears it.
 */
#include "controller/tallwick.h"

void TWTallwick::appendRecord(FileEntryRef record) {
    // The record goes in first because both calls below take its index from the new size: the
    // first record is announced as row 0, count 1.
    records.append(std::move(record));
    tableView_fileList->rowsInserted(records.size() - 1, 1);
    if (!comparisons_.empty()) {
        noticeComparedRecord(records.size() - 1);
    }
}

void TWTallwick::updateUI() {
    const bool any = !records.empty();
    button_recalculate->setEnabled(any);
    button_remove->setEnabled(any);
    button_save->setEnabled(any);
    const Counts& counted = counter_.update(records);
    textField_fileCount->setIntValue(static_cast<std::int64_t>(counted.files));
    textField_computedCount->setIntValue(static_cast<std::int64_t>(counted.computed));
    textField_errorCount->setIntValue(static_cast<std::int64_t>(counted.errors));
    textField_failedCount->setIntValue(static_cast<std::int64_t>(counted.failed));
    textField_verifiedCount->setIntValue(static_cast<std::int64_t>(counted.verified));
    tableView_fileList->reloadData();
    // The cast comes before the subtraction, so an empty list gives -1, which the table ignores,
    // and not a huge unsigned number.
    tableView_fileList->scrollRowToVisible(static_cast<std::int64_t>(records.size()) - 1);
}

void TWTallwick::initProgress(const std::string& status, double minimum, double maximum) {
    // An empty status means keep the text already shown; updateProgress follows the same rule.
    if (!status.empty()) {
        textField_status->setStringValue(status);
    }
    progressBar_progress->setMinValue(minimum);
    progressBar_progress->setMaxValue(maximum);
    progressBar_progress->setDoubleValue(0);
    if (progressBar_progress->isHidden()) {
        progressBar_progress->setHidden(false);
    }
    if (textField_status->isHidden()) {
        textField_status->setHidden(false);
    }
    if (!button_stop->isEnabled()) {
        button_stop->setEnabled(true);
    }
}

void TWTallwick::updateProgress(double value, const std::string& status) {
    if (!status.empty()) {
        textField_status->setStringValue(status);
    }
    progressBar_progress->setDoubleValue(value);
}

void TWTallwick::showJobProgress(const JobFigures& figures) {
    // Without this field the title gets no percentage either, and the pace is not followed.
    if (textField_jobProgress == nullptr) {
        return;
    }
    // Each call moves the smoothed time left a fifth of the way to the new estimate: 50 seconds
    // shown and 40 estimated give 48. Calling this twice with the same figures therefore changes
    // the result.
    textField_jobProgress->setStringValue(jobProgress_.update(figures));
    window_main->showProgressInTitle(JobProgress::percentDone(figures));
    if (textField_jobProgress->isHidden()) {
        textField_jobProgress->setHidden(false);
    }
}

// The pace and the title are cleared even when there is no job field, or it is already hidden.
void TWTallwick::endJobProgress() {
    jobProgress_.reset();
    window_main->showProgressInTitle(std::nullopt);
    if (textField_jobProgress != nullptr && !textField_jobProgress->isHidden()) {
        textField_jobProgress->setStringValue("");
        textField_jobProgress->setHidden(true);
    }
}

// To stay in view this text must be set after endProgress, which puts the intake note in the same
// field or hides it.
void TWTallwick::showStopped(std::uint64_t notChecked) {
    comparisons_.clear();  // the Stop dropped them, or they have come
    textField_status->setStringValue(
        "Stopped: " + std::to_string(notChecked) +
        (notChecked == 1 ? " file was not checked" : " files were not checked"));
    textField_status->setHidden(false);
}

void TWTallwick::endProgress() {
    endJobProgress();
    // The intake note outlasts the job: it takes the place of the last progress text, and the
    // field is hidden only when there is no note.
    textField_status->setStringValue(intakeNote_);
    textField_status->setHidden(intakeNote_.empty());
    progressBar_progress->setHidden(true);
    progressBar_progress->setMinValue(0);
    progressBar_progress->setMaxValue(0);
    progressBar_progress->setDoubleValue(0);
    button_stop->setEnabled(false);
    popUpButton_checksum->setEnabled(true);
}
