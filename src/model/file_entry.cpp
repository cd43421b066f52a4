/*
 * Builds file records and answers lookups in them. A record made by make gets its four values
 * paired by position with one shared key list, and setProperties then stores that dictionary and
 * derives the state and text lengths from it. Later reads go through Properties::objectForKey,
 * which tries the key's usual position before it scans. The key list and the key texts are shared
 * by the whole process, and dictionaries hold only pointers to them.
 */
#include "model/file_entry.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

namespace {

const std::vector<std::string>& fixedKeys() {
    // Built once, on first use. The Properties constructor recognizes this list by its address, so
    // a copy with equal texts would take the slower route through PropertyKey::named.
    static const std::vector<std::string> list{
        std::string(keys::status), std::string(keys::filepath), std::string(keys::expected),
        std::string(keys::result)};
    return list;
}

}  // namespace

PropertyKey PropertyKey::named(std::string_view text) {
    // The nodes of a set never move: a handle stays good as the set grows.
    static std::mutex lock;
    // The transparent comparator lets find take the string_view as it is; a string is built only
    // for a text not seen before.
    static std::set<std::string, std::less<>> texts;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = texts.find(text);
    if (found == texts.end()) {
        found = texts.emplace(text).first;
    }
    return PropertyKey(&*found);
}

Properties::Properties(std::vector<PropertyValue> values, const std::vector<std::string>& keys) {
    const std::size_t n = std::min(values.size(), keys.size());
    // Every maker gives the records' own key list, which lasts: its texts are the handles.
    const bool lasting = &keys == &fixedKeys();
    entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A skipped duplicate moves later entries up: keys a, b, a, c with values 1, 2, 3, 4 give
        // a=1, b=2, c=4, with c at position 2 instead of 3.
        if (objectForKey(keys[i]) == nullptr) {
            entries_.emplace_back(
                lasting ? PropertyKey::ofLasting(keys[i]) : PropertyKey::named(keys[i]),
                std::move(values[i]));
        }
    }
}

// A wrong hint costs only the scan. The default hint, the largest size_t, fails the bounds check
// and goes straight to it.
const PropertyValue* Properties::objectForKey(std::string_view key, std::size_t hint) const {
    // Keys are never held twice, so the first one that matches is the one.
    if (hint < entries_.size() && entries_[hint].first == key) {
        return &entries_[hint].second;
    }
    for (const Entry& entry : entries_) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

namespace {

// Where `key` stands among the four fixed keys; past them when it is none of them.
std::size_t fixedPosition(std::string_view key) {
    // Must keep the order of fixedKeys, or the hints miss and every lookup scans.
    constexpr std::string_view order[] = {keys::status, keys::filepath, keys::expected,
                                          keys::result};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        if (order[i] == key) {
            return i;
        }
    }
    return std::size(order);
}

}  // namespace

// The summary is not settled here: its initial values, verified with both lengths 0, are what
// settleSummary would give for two empty texts and the empty image.
TWFileEntry::TWFileEntry()
    : properties_({ImageName(), std::string("/"), std::string(), std::string()}, fixedKeys()) {}

FileEntryRef TWFileEntry::make(ImageName status, std::string filepath, std::string expected,
                               std::string result, std::string reason) {
    return make(status, std::move(filepath), std::move(expected), std::move(result),
                reason.empty() ? nullptr : std::make_shared<const std::string>(std::move(reason)));
}

FileEntryRef TWFileEntry::make(ImageName status, std::string filepath, std::string expected,
                               std::string result, std::shared_ptr<const std::string> reason) {
    // The defaults the plain constructor would set are replaced at once: they are left out.
    auto entry = std::make_shared<TWFileEntry>(MakerTag{});
    if (reason != nullptr && !reason->empty()) {
        entry->reason_ = std::move(reason);
    }
    // Built value by value: a braced list would copy each text once more.
    std::vector<PropertyValue> values;
    values.reserve(4);
    // The order must match fixedKeys. Expected and result are both strings, so swapping them would
    // still compile.
    values.emplace_back(status);
    values.emplace_back(std::move(filepath));
    values.emplace_back(std::move(expected));
    values.emplace_back(std::move(result));
    entry->setProperties(Properties(std::move(values), entry->defaultKeys()));
    return entry;
}

void TWFileEntry::setProperties(const Properties& properties) {
    if (&properties == &properties_) {
        return;
    }
    properties_ = properties;
    settleSummary();
}

void TWFileEntry::setProperties(Properties&& properties) {
    // Moving a vector onto itself could lose its entries.
    if (&properties == &properties_) {
        return;
    }
    properties_ = std::move(properties);
    settleSummary();
}

// Must run after each change of properties_, since the state and lengths are not worked out again
// on reading.
void TWFileEntry::settleSummary() {
    const std::string& got = result();
    const std::string& wanted = expected();
    if (got == sentinels::missing || got == sentinels::unreadable || wanted == sentinels::unknown) {
        summary_.state = RecordState::error;
    } else if (status() == images::computed()) {
        summary_.state = RecordState::computed;
    } else {
        // Two empty texts count as equal, hence verified; "1A2B" against "1a2b" is failed.
        summary_.state = wanted == got ? RecordState::verified : RecordState::failed;
    }
    // Longer texts are capped at 4294967295; a plain cast would turn 4294967296 into 0.
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    summary_.expectedBytes = static_cast<std::uint32_t>(std::min(wanted.size(), most));
    summary_.resultBytes = static_cast<std::uint32_t>(std::min(got.size(), most));
}

const std::string& TWFileEntry::reason() const {
    static const std::string none;
    return reason_ == nullptr ? none : *reason_;
}

const std::vector<std::string>& TWFileEntry::defaultKeys() const {
    return fixedKeys();
}

const PropertyValue* TWFileEntry::valueForKey(std::string_view key) const {
    return valueForUndefinedKey(key);
}

const PropertyValue* TWFileEntry::valueForUndefinedKey(std::string_view key) const {
    return properties_.objectForKey(key, fixedPosition(key));
}

const std::string& TWFileEntry::text(std::string_view key) const {
    static const std::string empty;
    const PropertyValue* value = properties_.objectForKey(key, fixedPosition(key));
    // An image under the key gives null here, so text("status") on a made record is "".
    const auto* text = value == nullptr ? nullptr : std::get_if<std::string>(value);
    return text == nullptr ? empty : *text;
}

ImageName TWFileEntry::status() const {
    const PropertyValue* value = properties_.objectForKey(keys::status, 0);
    const auto* image = value == nullptr ? nullptr : std::get_if<ImageName>(value);
    return image == nullptr ? ImageName() : *image;
}
