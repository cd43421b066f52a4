#pragma once

#include "model/file_entry.h"

// Where a maker of records hands each record it has finished: the controller appends it to
// the finished list and updates the window. Intake and the list readers hand their error
// records here on the main thread.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void takeRecord(FileEntryRef record) = 0;
};
