// The checksum-list writer: the finished list as an SFV file that the reader takes back.
#include "intake/sfv_writer.h"

#include "platform/file_writer.h"
#include "platform/path_text.h"

namespace {

// Records without a computed checksum are not written: error records and unreadable files.
bool hasChecksum(const TWFileEntry& record) {
    const std::string& result = record.result();
    return !result.empty() && result != sentinels::missing && result != sentinels::unreadable;
}

// A line feed or carriage return would break the name's line in two.
bool fitsOnOneLine(std::string_view name) {
    return name.find_first_of("\n\r") == std::string_view::npos;
}

}  // namespace

SfvText sfvTextOf(const RecordList& records, std::string_view version) {
    SfvText out;
    out.text = "; Created using Tallwick v";
    out.text.append(version);
    out.text.append(" on Mac OS X");
    for (const FileEntryRef& record : records) {
        if (!hasChecksum(*record)) {
            continue;
        }
        const std::string name = lastPathComponent(record->filepath());
        if (!fitsOnOneLine(name)) {
            ++out.leftOutNames;
            continue;
        }
        out.text.append("\n").append(name).append(" ").append(record->result());
    }
    return out;
}

SaveOutcome saveSFVFile(const RecordList& records, std::string_view version,
                        const std::string& path) {
    const SfvText sfv = sfvTextOf(records, version);
    const WriteOutcome written = writeFileAtomically(path, sfv.text);
    return {written.ok, written.error, sfv.leftOutNames};
}
