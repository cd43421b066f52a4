#include "worker/disk_rule.h"

#include <sys/sysmacros.h>

#include <fstream>

namespace {

// The first character of the file at `path`, or 0 when it cannot be read.
char firstCharacterOf(const std::string& path) {
    std::ifstream in(path);
    char c = 0;
    return in.get(c) ? c : 0;
}

}  // namespace

bool SysfsDiskRule::isRotating(std::uint64_t device) {
    std::lock_guard<std::mutex> guard(lock_);
    auto known = known_.find(device);
    if (known == known_.end()) {
        known = known_.emplace(device, readRotational(device)).first;
    }
    return known->second;
}

bool SysfsDiskRule::readRotational(std::uint64_t device) const {
    const auto id = static_cast<dev_t>(device);
    const std::string block =
        sysfs_ + "/dev/block/" + std::to_string(major(id)) + ":" + std::to_string(minor(id));
    // A whole disk has queue/ itself; a partition's queue is its disk's, one folder up.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        const char c = firstCharacterOf(block + queue);
        if (c != 0) {
            return c == '1';
        }
    }
    return false;
}
