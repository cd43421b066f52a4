// Quitting with results that were never saved: the user is asked first.
#include "controller/tallwick.h"

// The list counts as saved only while both its revision and its size equal the mark in `saved_`;
// an empty list has nothing to lose.
bool TWTallwick::hasUnsavedRecords() const {
    return !records.empty() && !(saved_ == SavedMark{records.revision(), records.size()});
}

void TWTallwick::askBeforeQuitting(std::function<void()> quit) {
    catchUpWithWorker();
    if (!hasUnsavedRecords()) {
        quit();
        return;
    }
    const std::size_t files = records.size();
    const std::string title = "Save the checksums of " + std::to_string(files) +
                              (files == 1 ? " file" : " files") + " before quitting?";
    sheets->beginChoiceSheet(
        title, "Save…", "Cancel", "Don't Save",
        "They were never saved as a list or exported as a report; without saving, they are lost.",
        [this, quit = std::move(quit)](int returnCode) {
            if (returnCode == 1) {
                // The quit goes along as the action after saving, so a cancelled panel or a failed
                // save leaves the program running. Any code but 1 and 2 does nothing.
                saveThen(quit);
            } else if (returnCode == 2) {
                quit();
            }
        });
}
