#include "ui/row_filter.h"

#include <array>
#include <utility>

#include "platform/path_text.h"
#include "ui/file_table_model.h"

namespace {

const std::array<std::pair<RowFilter::Show, const char*>, 5> kSettings{{
    {RowFilter::Show::all, "all"},
    {RowFilter::Show::failed, "failed"},
    {RowFilter::Show::errors, "errors"},
    {RowFilter::Show::verified, "verified"},
    {RowFilter::Show::computed, "computed"},
}};

}  // namespace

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

QString RowFilter::settingOf(Show show) {
    for (const auto& [each, word] : kSettings) {
        if (each == show) {
            return QString::fromLatin1(word);
        }
    }
    return QStringLiteral("all");
}

RowFilter::Show RowFilter::showOfSetting(const QString& word) {
    for (const auto& [each, setting] : kSettings) {
        if (word == QLatin1String(setting)) {
            return each;
        }
    }
    return Show::all;
}
