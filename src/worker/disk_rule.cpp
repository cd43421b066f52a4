#include "worker/disk_rule.h"

#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The first character of the file at `path`, or 0 when it cannot be read.
char firstCharacterOf(const std::string& path) {
    std::ifstream in(path);
    char c = 0;
    return in.get(c) ? c : '\0';
}

// Whether the device is a disk of a virtual machine (virtio or Xen): their drivers call every
// disk rotating unless the host says otherwise, which says nothing of the store behind them, and
// the host's own cache stands between. Reading several files at once is not what hurts there.
bool isVirtualDisk(const std::string& block) {
    std::error_code error;
    const std::string device = std::filesystem::canonical(block, error).string();
    return !error &&
           (device.find("/virtio") != std::string::npos ||
            device.find("/xen/") != std::string::npos || device.find("/vbd-") != std::string::npos);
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

bool SysfsDiskRule::anyDiskRotates() {
    // A listing that fails, at once or half way, tells of no rotating disk (as a device the
    // kernel says nothing of does not rotate); it never throws on the worker's thread.
    std::error_code error;
    std::filesystem::directory_iterator disk(sysfs_ + "/block", error);
    for (; !error && disk != std::filesystem::directory_iterator(); disk.increment(error)) {
        if (diskRotates(disk->path().string())) {
            return true;
        }
    }
    return false;
}

bool SysfsDiskRule::readRotational(std::uint64_t device) const {
    const auto id = static_cast<dev_t>(device);
    return diskRotates(sysfs_ + "/dev/block/" + std::to_string(major(id)) + ":" +
                       std::to_string(minor(id)));
}

// Whether the disk or partition whose sysfs folder is `block` rotates.
bool SysfsDiskRule::diskRotates(const std::string& block) const {
    if (isVirtualDisk(block)) {
        return false;
    }
    // A whole disk has queue/ itself; a partition's queue is its disk's, one folder up.
    for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
        const char c = firstCharacterOf(block + queue);
        if (c != 0) {
            return c == '1';
        }
    }
    return false;
}
