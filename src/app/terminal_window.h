#pragma once

// The batch mode's stand-in for the window: buttons and counters that only keep their
// state, a pop-up fixed to the chosen algorithm, and a one-line progress display on a
// terminal, redrawn at most ten times a second.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "controller/outlets.h"

// A control that keeps its enabled and hidden state and shows nothing.
template <typename Base>
class Plain : public Base {
public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool isEnabled() const override { return enabled_; }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    bool isHidden() const override { return hidden_; }

private:
    bool enabled_ = true;
    bool hidden_ = true;
};

// The progress line: status text, how far the current file has been read, and how far the
// whole job has come.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal) : terminal_(terminal) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void setStatus(const std::string& status);
    void setMaximum(double maximum);
    void setValue(double value);
    void setJob(const std::string& job);
    void setShown(bool shown);
    // Takes the line off the terminal.
    void clear();

private:
    void redrawIfDue();

    std::FILE* terminal_;  // null: nothing is shown
    std::string status_;   // escaped for output
    std::string job_;
    double maximum_ = 0;
    double value_ = 0;
    bool shown_ = false;
    bool onScreen_ = false;
    std::int64_t lastDrawMs_ = -1000;
};

class StatusField : public Plain<TextField> {
public:
    explicit StatusField(ProgressLine& line) : line_(line) {}
    void setIntValue(std::int64_t value) override { setStringValue(std::to_string(value)); }
    void setStringValue(const std::string& text) override;
    std::string stringValue() const override { return text_; }
    void setHidden(bool hidden) override;

private:
    ProgressLine& line_;
    std::string text_;
};

// The whole job's figures, drawn at the end of the progress line.
class JobField : public Plain<TextField> {
public:
    explicit JobField(ProgressLine& line) : line_(line) {}
    void setIntValue(std::int64_t value) override { setStringValue(std::to_string(value)); }
    void setStringValue(const std::string& text) override {
        text_ = text;
        line_.setJob(text);
    }
    std::string stringValue() const override { return text_; }

private:
    ProgressLine& line_;
    std::string text_;
};

class CountField : public Plain<TextField> {
public:
    void setIntValue(std::int64_t value) override { text_ = std::to_string(value); }
    void setStringValue(const std::string& text) override { text_ = text; }
    std::string stringValue() const override { return text_; }

private:
    std::string text_;
};

class Bar : public Plain<ProgressIndicator> {
public:
    explicit Bar(ProgressLine& line) : line_(line) {}
    void setMinValue(double) override {}
    void setMaxValue(double value) override { line_.setMaximum(value); }
    void setDoubleValue(double value) override { line_.setValue(value); }

private:
    ProgressLine& line_;
};

class FixedPopUp : public Plain<PopUpButton> {
public:
    explicit FixedPopUp(int index) : index_(index) {}
    int indexOfSelectedItem() const override { return index_; }
    std::string itemTitleAtIndex(int index) const override;

private:
    int index_;
};

class NoTable : public TableView {
public:
    std::vector<std::size_t> selectedRowIndexes() const override { return {}; }
    std::vector<std::string> columnIdentifiers() const override { return {}; }
    SortIndicator indicatorInColumn(const std::string&) const override {
        return SortIndicator::none;
    }
    void setIndicatorInColumn(const std::string&, SortIndicator) override {}
    void setHighlightedColumn(const std::string&) override {}
    // Told of every row appended, after its record is in the list (the batch mode writes
    // records out and lets them go from here); unset, nothing is told.
    std::function<void()> onRowsInserted;
    void rowsInserted(std::size_t, std::size_t) override {
        if (onRowsInserted) {
            onRowsInserted();
        }
    }
    void reloadData() override {}
    void scrollRowToVisible(std::int64_t) override {}
    void selectRow(std::size_t) override {}
    std::optional<std::vector<std::size_t>> rowsShownByFilter() override { return std::nullopt; }
};

class NoWindow : public WindowSetup {
public:
    void setup_toolbar() override {}
    void installStatusCell() override {}
    void registerForDraggedTypes() override {}
    void showMainWindow() override {}
};

struct TerminalWindow {
    // `terminal`: where the progress line goes, or null for none.
    TerminalWindow(std::FILE* terminal, int algorithmIndex)
        : line(terminal), status(line), job(line), bar(line), popUp(algorithmIndex) {}
    Outlets outlets();

    ProgressLine line;
    Plain<Control> button_recalculate, button_remove, button_save, button_stop;
    StatusField status;
    JobField job;
    CountField computed, errors, failed, files, verified;
    Bar bar;
    FixedPopUp popUp;
    NoTable table;
    NoWindow window;
};
