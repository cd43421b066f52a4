#include "controller/job_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// How much a new estimate moves the one shown: enough to follow a change of pace within a few
// seconds, little enough that the time left does not jump with every file.
constexpr double kSmoothing = 0.2;

std::string oneDecimal(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}

std::string counted(long long count, const char* one, const char* many) {
    return "about " + std::to_string(count) + " " + (count == 1 ? one : many) + " left";
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
    const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1000) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    return oneDecimal(value, units[unit]);
}

std::string timeLeftText(double seconds) {
    if (seconds < 60) {
        // Counted down in fives, so the line does not flicker second by second.
        const long long five = std::max(1LL, std::llround(std::ceil(seconds / 5)) * 5);
        return counted(seconds < 5 ? std::max(1LL, std::llround(std::ceil(seconds))) : five,
                       "second", "seconds");
    }
    if (seconds < 3600) {
        return counted(std::llround(seconds / 60), "minute", "minutes");
    }
    return counted(std::llround(seconds / 3600), "hour", "hours");
}

namespace {

// The part of the job done: by bytes when every file's size is known and there are bytes to
// go by, else by files.
double fractionDone(const JobFigures& figures) {
    if (figures.filesSized >= figures.filesQueued && figures.bytesKnown > 0) {
        return std::min(
            static_cast<double>(figures.bytesDone) / static_cast<double>(figures.bytesKnown), 1.0);
    }
    return static_cast<double>(figures.filesDone) /
           static_cast<double>(
               std::max<std::uint64_t>({figures.filesQueued, figures.filesDone, std::uint64_t{1}}));
}

}  // namespace

int JobProgress::percentDone(const JobFigures& figures) {
    return static_cast<int>(std::floor(fractionDone(figures) * 100));
}

std::optional<double> JobProgress::estimateLeft(const JobFigures& figures) const {
    if (figures.seconds < kSettlingSeconds || figures.filesDone == 0) {
        return std::nullopt;
    }
    const double fraction = fractionDone(figures);
    if (fraction <= 0) {
        return std::nullopt;
    }
    return figures.seconds * (1 - std::min(fraction, 1.0)) / fraction;
}

std::string JobProgress::update(const JobFigures& figures) {
    const std::optional<double> estimate = estimateLeft(figures);
    if (estimate) {
        smoothedLeft_ =
            smoothedLeft_ ? *smoothedLeft_ + kSmoothing * (*estimate - *smoothedLeft_) : *estimate;
    }
    std::string line = std::to_string(figures.filesDone) + " of " +
                       std::to_string(figures.filesQueued) +
                       (figures.filesQueued == 1 ? " file" : " files");
    if (figures.bytesKnown > 0) {
        line += ", " + sizeText(figures.bytesDone) + " of " + sizeText(figures.bytesKnown);
    }
    const bool working = figures.filesDone < figures.filesQueued;
    if (working && figures.bytesKnown > 0 && figures.seconds >= kSettlingSeconds) {
        line += ", " +
                sizeText(static_cast<std::uint64_t>(static_cast<double>(figures.bytesDone) /
                                                    figures.seconds)) +
                "/s";
    }
    if (smoothedLeft_ && working) {
        line += ", " + timeLeftText(*smoothedLeft_);
    }
    return line;
}
