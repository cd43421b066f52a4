/*
 * Turns a failure during the intake of a path into a record for that path, so the caller gets a
 * result instead of an exception.
 */
#include "intake/intake_failure.h"

#include <cerrno>
#include <new>

#include "platform/file_system.h"

FileEntryRef unreadableRecord(const std::string& path, std::string reason) {
    return TWFileEntry::make(images::error(), path, "", std::string(sentinels::unreadable),
                             std::move(reason));
}

namespace {

std::string reasonOf(const std::exception* failure) {
    if (failure == nullptr) {
        return "Failed for an unknown reason";
    }
    // Tested before what() is used, so that running out of memory reads as the system's own
    // message.
    if (dynamic_cast<const std::bad_alloc*>(failure) != nullptr) {
        return systemMessage(ENOMEM);
    }
    return failure->what();
}

}  // namespace

void reportFailure(const std::string& path, RecordSink& errors, const std::exception* failure) {
    // guardedIntake calls this from its catch handlers, where a second exception would escape.
    try {
        errors.takeRecord(unreadableRecord(path, reasonOf(failure)));
    } catch (...) {
        // Not even the record could be made: there is nothing left to report with.
    }
}
