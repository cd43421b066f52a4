#pragma once

#include <exception>
#include <string>
#include <utility>

#include "model/file_entry.h"
#include "model/record_sink.h"

// The "Unreadable" record intake gives a path it could not take in, with the reason.
FileEntryRef unreadableRecord(const std::string& path, std::string reason);

// Hands `errors` the "Unreadable" record for a path whose intake threw `failure` (memory
// running out included; null: something that is no std::exception). Should even that fail,
// the path is left without a record: nothing thrown leaves intake.
void reportFailure(const std::string& path, RecordSink& errors, const std::exception* failure);

// Runs `step`, the taking in of `path`; whatever it throws becomes that path's record, so
// that intake goes on with the next path.
template <typename Step>
void guardedIntake(const std::string& path, RecordSink& errors, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const std::exception& failure) {
        reportFailure(path, errors, &failure);
    } catch (...) {
        reportFailure(path, errors, nullptr);
    }
}
