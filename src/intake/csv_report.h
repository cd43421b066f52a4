#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list as a report for a spreadsheet: CSV as RFC 4180 writes it, in UTF-8.
//
// One row for the header, status,file,folder,expected,result,algorithm,reason, then one per
// record; each row ends in CR LF. A field that holds a comma, a quote, a CR or an LF is put
// in quotes, each quote inside doubled; any other field is written as it is. A field that
// begins with "=", "+", "-", "@", a tab or a carriage return begins with "'" in the report, so
// that a spreadsheet shows it as text instead of running it as a formula. Bytes that are
// not UTF-8 (a file name the file system holds in another encoding) become U+FFFD.

struct ReportRow {
    std::string status;  // "verified", "failed" or "error"
    std::string file;    // the file's name
    std::string folder;  // the absolute path of the folder that holds it
    std::string expected;
    std::string result;
    std::string algorithm;  // as the pop-up titles it; "" when the record names none
    std::string reason;
};

// One field, quoted when it must be.
std::string csvField(std::string_view text);

// The whole report: the header and the rows in their order.
std::string csvReportText(const std::vector<ReportRow>& rows);
