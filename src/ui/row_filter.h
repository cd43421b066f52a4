#pragma once

#include <QString>

#include "controller/counts.h"
#include "model/file_entry.h"

// Which rows the table shows: every row, or the rows of one state, and of those only the
// files whose name holds `name` (any case). Rows it leaves out are hidden, never removed.
struct RowFilter {
    enum class Show { all, failed, errors, verified, computed };

    Show show = Show::all;
    QString name;

    // Whether every row is shown: the start state.
    bool showsEveryRow() const { return show == Show::all && name.isEmpty(); }
    // Whether a record of `state` is shown, by its state alone.
    bool keepsState(RecordState state) const;
    // Whether `record`, of `state`, is shown.
    bool keeps(const TWFileEntry& record, RecordState state) const;

    bool operator==(const RowFilter&) const = default;
};
