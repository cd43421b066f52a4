// The controller's records put in an order the window gives.
#include "controller/tallwick.h"

void TWTallwick::sortRecords(
    const std::function<std::vector<std::size_t>(const RecordList&)>& orderOf) {
    catchUpWithWorker();
    records.reorder(orderOf(records));
    updateUI();
}
