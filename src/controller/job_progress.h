#pragma once

#include <optional>
#include <string>

#include "worker/worker_ports.h"

// The line that tells how far the whole job has come: files done of files queued, bytes done
// of bytes known, and once the pace has settled, about how long is left:
//   "12 of 40 files, 1.2 of 3.4 GB, 84.0 MB/s, about 20 seconds left"
// (the speed, bytes read a second since the job began, once the pace has settled).
class JobProgress {
public:
    // The job's latest figures; returns the line to show.
    std::string update(const JobFigures& figures);
    // A new job begins: what was learnt of the pace is forgotten.
    void reset() { smoothedLeft_.reset(); }
    // Seconds left as last estimated, when there is an estimate.
    std::optional<double> secondsLeft() const { return smoothedLeft_; }
    // How much of the job is done, 0 to 100: by bytes when every file's size is known, else
    // by files.
    static int percentDone(const JobFigures& figures);

    // No time is told before this many seconds of work: the pace is not known yet.
    static constexpr double kSettlingSeconds = 2.0;

private:
    std::optional<double> estimateLeft(const JobFigures& figures) const;

    std::optional<double> smoothedLeft_;
};

// "512 bytes", "4.0 KB", "1.2 GB": decimal units, as the desktop's file managers show sizes.
std::string sizeText(std::uint64_t bytes);
// "about 5 seconds left", "about 3 minutes left", "about 2 hours left".
std::string timeLeftText(double seconds);
