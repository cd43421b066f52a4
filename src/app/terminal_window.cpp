/*
 * Draws the batch mode's progress on one terminal line. Callers reach the fields through
 * outlets(); the status, job and bar fields pass their changes to the shared ProgressLine, which
 * stores them and redraws when enough time has gone by. A change that comes too soon is kept and
 * appears with a later redraw, if one follows. Status and job texts are escaped on entry, so
 * redrawIfDue prints them as stored.
 */
#include "app/terminal_window.h"

#include <time.h>

#include "checksum/checksum.h"
#include "platform/output_text.h"

namespace {

constexpr std::int64_t kRedrawMs = 100;

// A clock cheap enough to read after every piece of a file.
std::int64_t coarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void ProgressLine::setStatus(const std::string& status) {
    status_ = escapedForOutput(status);  // it holds a file name
    redrawIfDue();
}

void ProgressLine::setMaximum(double maximum) {
    maximum_ = maximum;
}

void ProgressLine::setValue(double value) {
    value_ = value;
    redrawIfDue();
}

void ProgressLine::setJob(const std::string& job) {
    job_ = escapedForOutput(job);
    redrawIfDue();
}

void ProgressLine::setShown(bool shown) {
    shown_ = shown;
    if (!shown) {
        clear();
    }
}

// onScreen_ keeps the erase codes from being written when no line is drawn, as when the destructor
// follows an earlier clear.
void ProgressLine::clear() {
    if (terminal_ != nullptr && onScreen_) {
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
    }
    onScreen_ = false;
}

void ProgressLine::redrawIfDue() {
    if (terminal_ == nullptr || !shown_ || status_.empty()) {
        return;
    }
    const std::int64_t now = coarseMilliseconds();
    if (now - lastDrawMs_ < kRedrawMs) {
        return;
    }
    lastDrawMs_ = now;
    // A maximum of 0 counts as done and avoids dividing by zero; 50 of 200 gives 25.
    const double percent = maximum_ > 0 ? 100.0 * value_ / maximum_ : 100.0;
    std::fprintf(terminal_, "\r\033[K%s  %3.0f%%%s%s", status_.c_str(),
                 percent > 100 ? 100 : percent, job_.empty() ? "" : "  ", job_.c_str());
    std::fflush(terminal_);
    onScreen_ = true;
}

void StatusField::setStringValue(const std::string& text) {
    text_ = text;
    line_.setStatus(text);
}

void StatusField::setHidden(bool hidden) {
    Plain<TextField>::setHidden(hidden);
    line_.setShown(!hidden);
}

std::string FixedPopUp::itemTitleAtIndex(int index) const {
    return std::string(algorithmTitle(static_cast<ChecksumAlgorithm>(index)));
}

// The pointers lead into this object, so it has to stay in place and outlive their use.
Outlets TerminalWindow::outlets() {
    Outlets o;
    o.button_recalculate = &button_recalculate;
    o.button_remove = &button_remove;
    o.button_save = &button_save;
    o.button_stop = &button_stop;
    o.popUpButton_checksum = &popUp;
    o.progressBar_progress = &bar;
    o.textField_computedCount = &computed;
    o.textField_errorCount = &errors;
    o.textField_failedCount = &failed;
    o.textField_fileCount = &files;
    o.textField_status = &status;
    o.textField_jobProgress = &job;
    o.textField_verifiedCount = &verified;
    o.tableView_fileList = &table;
    o.window_main = &window;
    return o;
}
