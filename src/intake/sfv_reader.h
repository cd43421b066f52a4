#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "intake/list_text.h"
#include "model/file_entry.h"
#include "model/linked_list.h"
#include "model/record_sink.h"

// Reads the SFV list at `path`: each entry line becomes an entry in `pending` that carries
// its expected checksum, or an error record handed to `errors` (a listed file that is
// missing, a checksum that is not recognized). A list that cannot be read whole gives one
// "Unreadable" record for itself, with the reason. A clear-signed PGP message is read for the
// list it signs (the signature is not checked). Nothing is thrown. Main thread.
// `entryLines`: as ListRecords takes it (intake/list_records.h).
void readSFVFile(const std::string& path, AIQueue<const TWFileEntry>& pending, RecordSink& errors,
                 std::vector<std::size_t>* entryLines = nullptr);
