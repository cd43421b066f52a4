#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/image_name.h"

// The four keys of every record, in their fixed order.
namespace keys {
inline constexpr std::string_view status = "status";      // an image
inline constexpr std::string_view filepath = "filepath";  // the file's full path (its bytes)
inline constexpr std::string_view expected = "expected";  // the expected checksum, or ""
inline constexpr std::string_view result = "result";      // the computed checksum, or ""
}  // namespace keys

// The sentinel texts.
namespace sentinels {
inline constexpr std::string_view missing = "Missing";                   // in "result"
inline constexpr std::string_view unreadable = "Unreadable";             // in "result"
inline constexpr std::string_view unknown = "Unknown (not recognized)";  // in "expected"
}  // namespace sentinels

using PropertyValue = std::variant<ImageName, std::string>;

// A dictionary's key: a handle to its text, held once for the whole program (as image names
// are), so that a record's four keys cost a pointer each rather than a text each. It reads as
// the text it stands for.
class PropertyKey {
public:
    // The handle for `text`: the same handle for the same text, wherever it comes from.
    static PropertyKey named(std::string_view text);
    // The handle for a text that lives as long as the program (the fixed keys' list).
    static PropertyKey ofLasting(const std::string& text) { return PropertyKey(&text); }

    const std::string& text() const { return *text_; }
    operator const std::string&() const { return *text_; }  // NOLINT(google-explicit-constructor)
    friend bool operator==(PropertyKey key, std::string_view text) { return *key.text_ == text; }

private:
    explicit PropertyKey(const std::string* text) : text_(text) {}
    const std::string* text_;
};

// What the counters make of one record. The first rule that applies counts it:
// a result of "Missing" or "Unreadable", or an expected value of "Unknown (not recognized)",
// is an error; a record whose status is the computed image was checksummed with nothing to
// compare it with and is computed; an expected value that differs from the result (exactly,
// case included) is a failure; anything else was compared and matched: verified.
enum class RecordState : std::uint8_t { computed, verified, failed, error };

// A record's dictionary: key text to value. Keys keep the order in which they were given.
class Properties {
public:
    Properties() = default;
    // Pairs the values with the keys position by position; a key given twice keeps its
    // first value. Extra values or keys beyond the shorter list are ignored.
    Properties(std::vector<PropertyValue> values, const std::vector<std::string>& keys);

    // The value under `key`, or null when the dictionary holds none. `hint`: where the key
    // is likely to stand, looked at first (a record's keys stand in a fixed order).
    const PropertyValue* objectForKey(std::string_view key,
                                      std::size_t hint = static_cast<std::size_t>(-1)) const;
    std::size_t count() const { return entries_.size(); }

    using Entry = std::pair<PropertyKey, PropertyValue>;
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

class TWFileEntry;
// Records are immutable once made and shared by counted reference.
using FileEntryRef = std::shared_ptr<const TWFileEntry>;

// One file with its status image, its path, its expected checksum and its computed checksum.
// The values live in one dictionary under the four keys; readers reach them by key name.
class TWFileEntry {
public:
    // A record holding the defaults: the empty image, "/", "" and "".
    TWFileEntry();
    // A record with no dictionary yet, for make alone (which only can name the tag).
    struct MakerTag {
    private:
        friend class TWFileEntry;
        MakerTag() = default;
    };
    explicit TWFileEntry(MakerTag /*tag*/) {}

    // Makes a record the way every maker does: a fresh record, its default keys, a
    // dictionary pairing the four values with them, handed to setProperties.
    // `reason` says why an error record could not be checked ("Permission denied", "Is a
    // named pipe", ...); it is no value of the dictionary and "" on every other record.
    static FileEntryRef make(ImageName status, std::string filepath, std::string expected,
                             std::string result, std::string reason = {});
    // The same with a reason several records share (a run of missing files gives each the
    // same system message): held once, not once a record. Null for none.
    static FileEntryRef make(ImageName status, std::string filepath, std::string expected,
                             std::string result, std::shared_ptr<const std::string> reason);

    // Keeps a copy of `properties`, unless it is the very dictionary this record holds.
    void setProperties(const Properties& properties);
    // The same for a dictionary nobody else holds: it is taken over instead of copied.
    void setProperties(Properties&& properties);
    // The record's own dictionary, not a copy.
    const Properties& properties() const { return properties_; }
    // The four keys in their fixed order; the same list for every record.
    const std::vector<std::string>& defaultKeys() const;

    // Lookup by key name. The record has no value of its own under any name, so every
    // lookup ends in valueForUndefinedKey. Null for a key the record does not hold.
    const PropertyValue* valueForKey(std::string_view key) const;
    const PropertyValue* valueForUndefinedKey(std::string_view key) const;

    // Typed readers: the text under `key`, or "" when there is no text under it.
    const std::string& text(std::string_view key) const;
    // The status image, or the empty image when "status" holds none.
    ImageName status() const;
    const std::string& filepath() const { return text(keys::filepath); }
    const std::string& expected() const { return text(keys::expected); }
    const std::string& result() const { return text(keys::result); }
    const std::string& reason() const;
    // The state its values give it, and the lengths in bytes of its two checksum texts,
    // settled when the dictionary is set: the window counts, filters and measures records by
    // them without reading their texts again.
    RecordState state() const { return summary_.state; }
    std::size_t expectedBytes() const { return summary_.expectedBytes; }
    std::size_t resultBytes() const { return summary_.resultBytes; }

private:
    void settleSummary();

    // First, beside the record's reference count: what the window reads of every record.
    struct Summary {
        RecordState state = RecordState::verified;
        std::uint32_t expectedBytes = 0;
        std::uint32_t resultBytes = 0;
    };
    Summary summary_;
    Properties properties_;
    std::shared_ptr<const std::string> reason_;  // null for none: most records have none
};
