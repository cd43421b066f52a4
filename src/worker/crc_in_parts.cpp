/*
 * Computes the CRC-32 of one large file on the calling thread and whatever helpers the budget
 * lends. The threads share one Reading: they draw part numbers from its counter, and each part's
 * CRC goes into its own slot. A failure or a stop raises a shared flag that ends the other threads
 * before their next read. Once the helpers are joined, the calling thread folds the slots together
 * in file order and carries on past the expected size.
 */
#include "worker/crc_in_parts.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "checksum/crc32.h"
#include "worker/file_checksum.h"

namespace {

// Each read, on every thread: large enough for few calls, small enough for the core's cache.
constexpr std::size_t kReadSize = std::size_t{256} << 10;

// What the threads reading one file share.
struct Reading {
    // Rounds up so that a short tail gets a slot: 9 MiB makes three parts, of 4, 4 and 1 MiB.
    Reading(const FileSource& from, const FileWatch& watching, std::uint64_t bytes)
        : source(from), watch(watching), size(bytes), crcs((bytes + kPartSize - 1) / kPartSize) {}

    const FileSource& source;
    const FileWatch& watch;
    std::uint64_t size;
    std::vector<std::uint32_t> crcs;  // one a part, each written by the thread that read it
    std::atomic<std::size_t> nextPart{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<bool> quit{false};
    std::mutex lock;
    std::string failure;  // under lock: the first reason a read failed

    // Later failures leave the first reason in place. The flag goes up on every call, so the other
    // threads stop too.
    void fail(std::string reason) {
        std::lock_guard<std::mutex> guard(lock);
        if (failure.empty()) {
            failure = std::move(reason);
        }
        quit = true;
    }
};

// An empty goOn means nobody can stop the reading. Helpers ask as well as the calling thread, so
// goOn must bear being called from several threads at once.
bool goesOn(const FileWatch& watch) {
    return !watch.goOn || watch.goOn();
}

// Reads one part into its CRC; false when the reading of the file is to end.
bool readPart(Reading& reading, std::size_t part, std::vector<unsigned char>& buffer) {
    std::uint64_t offset = part * kPartSize;
    const std::uint64_t end = std::min(reading.size, offset + kPartSize);
    std::uint32_t crc = 0;
    while (offset < end) {
        if (reading.quit) {
            return false;
        }
        if (!goesOn(reading.watch)) {
            // No reason is recorded for a stop; crcInParts asks goOn again to tell it from a
            // failure.
            reading.quit = true;
            return false;
        }
        int error = 0;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, end - offset));
        const std::int64_t got = reading.source.readAt(offset, buffer.data(), wanted, error);
        // A short read is fine, as the loop asks for the rest. Zero bytes before the part's end
        // means the file has shrunk, and strerror would have no error to name.
        if (got <= 0) {
            reading.fail(got < 0 ? std::strerror(error) : "Changed while it was read");
            return false;
        }
        crc = uulib_crc32(crc, buffer.data(), static_cast<std::uint32_t>(got));
        offset += static_cast<std::uint64_t>(got);
        reading.bytesDone.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    // Needs no lock: the slots are distinct and the vector keeps its size while threads run.
    reading.crcs[part] = crc;
    return true;
}

// Takes parts until none is left; `afterPart` runs after each part this thread read.
template <typename AfterPart>
void readParts(Reading& reading, AfterPart afterPart) {
    std::vector<unsigned char> buffer(kReadSize);
    for (;;) {
        // Hands each part to one thread only. The counter runs past the last part as threads
        // finish, hence the bounds check.
        const std::size_t part = reading.nextPart.fetch_add(1);
        if (part >= reading.crcs.size() || !readPart(reading, part, buffer)) {
            return;
        }
        afterPart();
    }
}

// Counts bytes of parts still being read on other threads, rounded down to a whole piece.
void tellProgress(const Reading& reading) {
    if (reading.watch.progress) {
        const std::uint64_t done = reading.bytesDone.load(std::memory_order_relaxed);
        reading.watch.progress(done - done % FileSource::kPieceSize);
    }
}

std::uint32_t joinedCrc(const Reading& reading) {
    std::uint32_t crc = reading.crcs.empty() ? 0 : reading.crcs[0];
    for (std::size_t part = 1; part < reading.crcs.size(); ++part) {
        // The join needs the length of the part being appended, and the last may be short: with 9
        // MiB, part 2 has 9 - 8 = 1 MiB.
        const std::uint64_t length = std::min(kPartSize, reading.size - part * kPartSize);
        crc = crc32_join(crc, reading.crcs[part], length);
    }
    return crc;
}

// The bytes past the size the file had when it was opened, read to the end as one reader would.
bool readWhatGrew(const FileSource& source, std::uint64_t offset, PartsOutcome& outcome) {
    std::vector<unsigned char> buffer(kReadSize);
    for (;;) {
        int error = 0;
        const std::int64_t got = source.readAt(offset, buffer.data(), buffer.size(), error);
        if (got < 0) {
            outcome.reason = std::strerror(error);
            return false;
        }
        if (got == 0) {
            return true;
        }
        // Continues from the joined CRC, so these bytes must directly follow the parts.
        outcome.crc = uulib_crc32(outcome.crc, buffer.data(), static_cast<std::uint32_t>(got));
        offset += static_cast<std::uint64_t>(got);
        outcome.bytes += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

int HelperBudget::take(int wanted) {
    int spare = spare_.load();
    int taken = 0;
    do {
        // With 3 spare and 7 wanted this takes 3. A failed exchange reloads spare, so the amount
        // is worked out afresh and the count never drops below zero.
        taken = std::clamp(wanted, 0, spare);
    } while (taken > 0 && !spare_.compare_exchange_weak(spare, spare - taken));
    return taken;
}

void HelperBudget::giveBack(int helpers) {
    spare_.fetch_add(helpers);
}

bool worthReadingInParts(std::uint64_t size) {
    return size >= kPartsMinimum;
}

PartsOutcome crcInParts(const FileSource& source, std::uint64_t size, HelperBudget& budget,
                        const FileWatch& watch) {
    Reading reading(source, watch, size);
    // One fewer than the parts, as the calling thread reads too: 32 MiB is 8 parts and asks for 7.
    // An empty file asks for -1, which take turns into 0.
    const int helpers = budget.take(static_cast<int>(reading.crcs.size()) - 1);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(helpers));
    try {
        for (int i = 0; i < helpers; ++i) {
            threads.emplace_back([&reading] {
                ::pthread_setname_np(::pthread_self(), "tallwick-part");
                readParts(reading, [] {});
            });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are read the parts.
    }
    readParts(reading, [&reading] { tellProgress(reading); });
    // The slots and the failure text are read without the lock below, which is sound only after
    // every helper has ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Returns the number taken, even if fewer threads could be started.
    budget.giveBack(helpers);

    PartsOutcome outcome;
    outcome.bytes = reading.bytesDone;
    // A stop outranks a failure.
    if (!goesOn(watch)) {
        outcome.ending = PartsOutcome::Ending::stopped;
    } else if (!reading.failure.empty()) {
        outcome.ending = PartsOutcome::Ending::failed;
        outcome.reason = reading.failure;
    } else {
        outcome.crc = joinedCrc(reading);
        if (!readWhatGrew(source, size, outcome)) {
            outcome.ending = PartsOutcome::Ending::failed;
        }
    }
    // tellProgress rounds down, so the exact total, with any grown bytes, is told here.
    if (outcome.ending == PartsOutcome::Ending::done && watch.progress) {
        watch.progress(outcome.bytes);
    }
    return outcome;
}
