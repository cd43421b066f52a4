#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Whether the files of a device are best read one at a time: on a rotating disk, reading
// several files at once makes the head seek between them, which costs more than one reader
// gains. The device is the one a file lies on (its st_dev).
class DiskRule {
public:
    virtual ~DiskRule() = default;
    virtual bool isRotating(std::uint64_t device) = 0;
    // Whether any disk of the machine might rotate: when none does, no file lies on one, and
    // no file's device need be asked. By default every device is asked.
    virtual bool anyDiskRotates() { return true; }
};

// The kernel's answer: /sys/dev/block/MAJOR:MINOR/queue/rotational of the device, or of the
// disk a partition belongs to. A device the kernel says nothing of (tmpfs, a network or FUSE
// file system) does not rotate, and neither does a virtual machine's disk (virtio, Xen), whose
// flag is the driver's default rather than the truth. Answers are kept per device. `sysfs` is the
// folder that stands for /sys (tests give their own).
class SysfsDiskRule : public DiskRule {
public:
    explicit SysfsDiskRule(std::string sysfs = "/sys") : sysfs_(std::move(sysfs)) {}
    bool isRotating(std::uint64_t device) override;
    // Looks at every disk of /sys/block by the same rule.
    bool anyDiskRotates() override;

private:
    bool readRotational(std::uint64_t device) const;
    bool diskRotates(const std::string& block) const;

    std::string sysfs_;
    std::mutex lock_;
    std::map<std::uint64_t, bool> known_;
};
