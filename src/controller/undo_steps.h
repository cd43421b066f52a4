#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/record_list.h"

// Undo and Redo of the commands that take rows away or put one in another's place (Remove,
// Remove All, Compare with Clipboard). A step holds the records the command took out, each
// with the row it stood in, and those it put in: undoing takes the second out and puts the
// first back where they were; redoing does the reverse. Records are known by identity, so a
// step still finds them after rows arrived, moved or went another way; one that is gone by
// then is passed over.
class UndoSteps {
public:
    struct Placed {
        std::size_t row = 0;
        FileEntryRef record;
    };
    struct Step {
        std::string title;           // the command's name: "Remove", "Compare with Clipboard"
        std::vector<Placed> before;  // taken out by the command, by ascending row
        std::vector<Placed> after;   // put in by the command
    };

    // A command has done `step`: it can be undone, and what was undone can no longer be redone.
    void did(Step step);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The titles Undo and Redo take: "" when there is nothing to undo or redo.
    std::string undoTitle() const { return undo_.empty() ? std::string() : undo_.back().title; }
    std::string redoTitle() const { return redo_.empty() ? std::string() : redo_.back().title; }
    // Undoes or redoes the latest step on `records`; false when there was none.
    bool undo(RecordList& records);
    bool redo(RecordList& records);
    // Everything is forgotten: the list was emptied or made anew in another way.
    void clear();

    // How many steps are kept: older ones are forgotten.
    static constexpr std::size_t kMostSteps = 50;

private:
    // Takes `out` out of `records` and puts `in` into it at their rows; `out` learns the rows
    // its records stood in, for the way back.
    static void exchange(RecordList& records, std::vector<Placed>& out,
                         const std::vector<Placed>& in);

    std::vector<Step> undo_;
    std::vector<Step> redo_;
};
