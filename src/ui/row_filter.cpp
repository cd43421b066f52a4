/*
 * Decides whether a table row is shown: the record's state is tested first and its name second,
 * and a row must pass both tests.
 */
#include "ui/row_filter.h"

#include "platform/path_text.h"
#include "ui/file_table_model.h"

bool RowFilter::keepsState(RecordState state) const {
    switch (show) {
        case Show::all:
            return true;
        case Show::failed:
            return state == RecordState::failed;
        case Show::errors:
            return state == RecordState::error;
        case Show::verified:
            return state == RecordState::verified;
        case Show::computed:
            return state == RecordState::computed;
    }
    // Reached only when `show` holds none of the named values; no state is hidden then.
    return true;
}

bool RowFilter::keeps(const TWFileEntry& record, RecordState state) const {
    if (!keepsState(state)) {
        return false;
    }
    // The name as the File column shows it.
    return name.isEmpty() ||
           displayText(lastPathComponent(record.filepath())).contains(name, Qt::CaseInsensitive);
}
