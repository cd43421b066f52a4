#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "intake/list_format.h"
#include "model/record_list.h"

// The text of a checksum list saved at `listPath`, and the names that could not be put in it.
//
// Each file is named by its path from the list's folder, so that the reader, which joins a
// listed name to the folder of the list it reads, finds it again: a file beside the list by
// its bare name, one below it as "sub/file.bin", one elsewhere with ".." steps up. A name that
// would read back as a comment or lose its leading white space begins with "./". Paths are
// taken as text here, as if absolute; saveSFVFile asks the file system where they really are.
//
// In `format`: SFV as above (a header line, then "NAME CHECKSUM" lines, no line end after the
// last), or a coreutils list of one algorithm ("checksum  name" lines, see appendDigestLine),
// which leaves out the records of every other algorithm.
struct SfvText {
    std::string text;
    std::size_t leftOutNames = 0;           // names holding a NUL, or in SFV a line feed or return
    std::size_t leftOutOtherAlgorithm = 0;  // checksums of another algorithm than the list's
};
SfvText sfvTextOf(const RecordList& records, std::string_view version, std::string_view listPath,
                  SaveFormat format = SaveFormat::sfv);

struct SaveOutcome {
    bool ok = false;
    std::string error;             // why the write failed, when it did
    std::size_t leftOutNames = 0;  // as in SfvText
    std::size_t leftOutOtherAlgorithm = 0;
};
// Builds the text for `path` and writes it there (see saveFileContents). A file not below the
// list's folder as given is named from where both really are, symbolic links resolved, so
// that the ".." steps lead to it. A symbolic link at `path` is written through; the names are
// made for the folder of `path` itself, from which a reading of that same path starts.
SaveOutcome saveSFVFile(const RecordList& records, std::string_view version,
                        const std::string& path, SaveFormat format = SaveFormat::sfv);
