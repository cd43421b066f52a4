#include "model/linked_list.h"

#include "model/file_entry.h"

namespace {

std::string rangeMessage(std::uint32_t index) {
    // The index is written as a signed decimal, as the message has always shown it.
    return "The index " + std::to_string(static_cast<std::int32_t>(index)) + " is out of range.";
}

}  // namespace

RangeError::RangeError(std::uint32_t index) : std::out_of_range(rangeMessage(index)) {}

// The program's one queue: pending file entries. Instantiated here so that every member is
// compiled, and checked, with the core.
template class AILinkedListObject<const TWFileEntry>;
template class AILinkedList<const TWFileEntry>;
template class AIQueue<const TWFileEntry>;
