#include "intake/csv_report.h"

#include "platform/utf8_text.h"

namespace {

// A spreadsheet takes a cell that begins with one of these for a formula, and some skip a tab
// or a carriage return before one: a file named "=HYPERLINK(...)" would be run, not shown.
bool readsAsFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

constexpr std::string_view kHeader = "status,file,folder,expected,result,algorithm,reason\r\n";

void appendRow(std::string& text, const ReportRow& row) {
    for (const std::string* field : {&row.status, &row.file, &row.folder, &row.expected,
                                     &row.result, &row.algorithm, &row.reason}) {
        if (field != &row.status) {
            text += ',';
        }
        text += csvField(*field);
    }
    text += "\r\n";
}

}  // namespace

std::string csvField(std::string_view text) {
    std::string utf8 = withReplacementCharacters(text);
    if (readsAsFormula(utf8)) {
        utf8.insert(0, 1, '\'');  // shown as text, the quote itself hidden
    }
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
        return utf8;
    }
    std::string quoted = "\"";
    for (const char c : utf8) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

std::string csvReportText(const std::vector<ReportRow>& rows) {
    std::string text(kHeader);
    for (const ReportRow& row : rows) {
        appendRow(text, row);
    }
    return text;
}
