/*
 * Gathers changed items in a queue and refreshes them together when a single-shot timer, started
 * by the first change, runs out.
 */
#include "ui/display_refresh.h"

#include <algorithm>

namespace {
constexpr int kRefreshMs = 16;
}

DisplayRefresh::DisplayRefresh(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &DisplayRefresh::refreshNow);
}

void DisplayRefresh::schedule(Refreshable* item) {
    if (!item->queued_) {
        item->queued_ = true;
        queued_.push_back(item);
    }
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void DisplayRefresh::refreshNow() {
    timer_.stop();
    // The queue is swapped out and each flag cleared before its refresh, so an item scheduled
    // again from refresh() joins the next round instead of growing the vector being walked.
    std::vector<Refreshable*> items;
    items.swap(queued_);
    for (Refreshable* item : items) {
        item->queued_ = false;
        item->refresh();
    }
}

void DisplayRefresh::forget(Refreshable* item) {
    queued_.erase(std::remove(queued_.begin(), queued_.end(), item), queued_.end());
    item->queued_ = false;
}
