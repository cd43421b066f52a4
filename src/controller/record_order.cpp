// The controller's records put in an order the window gives.
#include "controller/tallwick.h"

void TWTallwick::sortRecords(
    const std::function<bool(const TWFileEntry&, const TWFileEntry&)>& before) {
    catchUpWithWorker();
    records.sort(before);
    updateUI();
}
