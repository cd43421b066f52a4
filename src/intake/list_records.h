#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"
#include "platform/file_system.h"

// How a listed name may be read (see ListRecords).
enum class ListedName {
    mayBeFromWindows,  // as written, else the Windows readings
    exact,             // as written only: escaped as coreutils does, so a backslash is of the name
};

// What every list reader makes of its entries, whatever the list's format: a listed name is
// looked for in the list's folder (a name beginning with "/" names that file itself), and the
// entry becomes a pending entry carrying its expected checksum, or an error record
// ("Missing", "Unknown (not recognized)").
//
// A name at which nothing exists is tried again the ways a list made on Windows would have
// meant it: with "\" read as "/", without the blanks and tabs after it (a list whose names
// were padded to align the checksums), and both; the first of these that exists is the
// entry's path. A name that exists as written is never looked at again, nor is an exact one.
class ListRecords {
public:
    // `entryLines`, when given, gets the line number of each pending entry handed on, in order.
    ListRecords(const std::string& listPath, AIQueue<const TWFileEntry>& pending,
                RecordSink& errors, std::vector<std::size_t>* entryLines = nullptr);
    ListRecords(const ListRecords&) = delete;
    ListRecords& operator=(const ListRecords&) = delete;

    // One entry: `recognized` says whether `checksum` names an algorithm the entry can be
    // checked with; an unrecognized one gives "Unknown (not recognized)".
    void takeEntry(std::string_view name, std::string_view checksum, bool recognized,
                   ListedName how, std::size_t lineNumber = 0);

    // A line that is no entry at all: an error record for the list, saying which line.
    void takeNonEntry(std::size_t lineNumber);

    // Entries and lines are held until a few thousand are there, and their names are then
    // looked up on several threads at once (each lookup waits on the file system); they are
    // handed on in the list's order. The readers call this once at the list's end, for the
    // ones still held. A list that gave no entry (empty, comments only, only lines that are
    // no entry) then gets an error record of its own, after any of its lines'.
    void finish();

private:
    struct Held {
        std::string name;
        std::string checksum;
        bool recognized = false;
        ListedName how = ListedName::mayBeFromWindows;
        std::size_t nonEntryLine = 0;  // a line that is no entry; 0 for an entry
        std::size_t entryLine = 0;
    };
    void handOnHeld();
    void takeErrorEntry(Held& held, std::string path, const PathInfo& info);
    std::shared_ptr<const std::string> whyMissing(const std::string& path, int error);

    std::vector<Held> held_;
    std::size_t entries_ = 0;  // taken so far, held or handed on

    const std::string listPath_;
    const std::string folder_;
    AIQueue<const TWFileEntry>& pending_;
    RecordSink& errors_;
    std::vector<std::size_t>* entryLines_;
    int lastError_ = -1;
    std::shared_ptr<const std::string> lastMessage_;  // shared by the records it is given to
};
