/*
 * Checks how a file record keeps its four properties and what it derives from them. A test builds
 * a record by default, through `make`, or by handing a dictionary to `setProperties`, then reads
 * it back through the typed getters and by key. Dictionaries are built from values paired by
 * position with the record's own key list, so the order of that list matters throughout. The last
 * test covers the image handles that serve as statuses.
 */
#include "model/file_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kFourKeys{"status", "filepath", "expected", "result"};

TEST(FileEntry, FreshRecordHoldsTheFourDefaultsInKeyOrder) {
    TWFileEntry entry;
    ASSERT_EQ(entry.properties().count(), 4U);
    std::vector<std::string> order;
    for (const auto& [key, value] : entry.properties()) {
        order.push_back(key);
    }
    // Comparing vectors checks order as well as content, so iteration has to yield the keys in the
    // sequence of `kFourKeys`.
    EXPECT_EQ(order, kFourKeys);
    EXPECT_EQ(entry.defaultKeys(), kFourKeys);
    EXPECT_TRUE(entry.status().isEmpty());
    EXPECT_EQ(entry.filepath(), "/");
    EXPECT_EQ(entry.expected(), "");
    EXPECT_EQ(entry.result(), "");
}

TEST(FileEntry, EveryRecordSharesTheSameKeyList) {
    TWFileEntry a;
    TWFileEntry b;
    // Addresses are compared, not contents: equal lists held separately by each record would fail
    // here.
    EXPECT_EQ(&a.defaultKeys(), &b.defaultKeys());
}

TEST(FileEntry, SetPropertiesWithItsOwnDictionaryKeepsThatDictionary) {
    TWFileEntry entry;
    entry.setProperties(
        Properties({images::ok(), std::string("/a/b"), std::string("X"), std::string("Y")},
                   entry.defaultKeys()));
    const Properties* before = &entry.properties();
    // The argument refers to the record's own dictionary, so a setter that cleared its storage
    // before copying would lose the values checked below.
    entry.setProperties(entry.properties());
    EXPECT_EQ(&entry.properties(), before);
    EXPECT_EQ(entry.filepath(), "/a/b");
    EXPECT_EQ(entry.status(), images::ok());
}

TEST(FileEntry, SetPropertiesCopiesTheCallersDictionary) {
    TWFileEntry entry;
    Properties mine({images::error(), std::string("/x"), std::string(""), std::string("Missing")},
                    entry.defaultKeys());
    entry.setProperties(mine);
    EXPECT_NE(&entry.properties(), &mine);
    // Changing the caller's dictionary after the call shows that the record does not read through
    // to it: the path stays "/x", not "/changed".
    mine = Properties({images::ok(), std::string("/changed")}, entry.defaultKeys());
    EXPECT_EQ(entry.filepath(), "/x");
    EXPECT_EQ(entry.result(), "Missing");
    EXPECT_EQ(entry.status(), images::error());
}

// The state and the checksums' lengths are settled when the dictionary is set, copied or
// taken over, and follow a dictionary set again.
TEST(FileEntry, SummaryFollowsTheDictionarySet) {
    TWFileEntry entry;
    EXPECT_EQ(entry.state(), RecordState::verified);
    const Properties missing(
        {images::error(), std::string("/x"), std::string("AB"), std::string("Missing")},
        entry.defaultKeys());
    entry.setProperties(missing);
    EXPECT_EQ(entry.state(), RecordState::error);
    entry.setProperties(
        Properties({images::mismatch(), std::string("/x"), std::string("AB"), std::string("AC")},
                   entry.defaultKeys()));
    EXPECT_EQ(entry.state(), RecordState::failed);
    // Lengths count the checksum's characters, not decoded hex pairs: "AB" gives 2, and "ABCD1234"
    // below gives 8.
    EXPECT_EQ(entry.expectedBytes(), 2U);
    EXPECT_EQ(entry.resultBytes(), 2U);
    // The ok image does not settle the state alone: with an empty expected checksum against
    // "ABCD1234", the record still counts as failed.
    const FileEntryRef made = TWFileEntry::make(images::ok(), "/x", "", "ABCD1234");
    EXPECT_EQ(made->state(), RecordState::failed);
    EXPECT_EQ(made->expectedBytes(), 0U);
    EXPECT_EQ(made->resultBytes(), 8U);
}

TEST(FileEntry, LookupByNameGivesStoredValuesAndNoneForOtherNames) {
    FileEntryRef entry =
        TWFileEntry::make(images::mismatch(), "/deep/folder/file name.bin", "0000ABCD", "DEADBEEF");
    const PropertyValue* path = entry->valueForKey("filepath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::get<std::string>(*path), "/deep/folder/file name.bin");
    const PropertyValue* status = entry->valueForKey("status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(std::get<ImageName>(*status), images::mismatch());
    EXPECT_EQ(std::get<std::string>(*entry->valueForKey("expected")), "0000ABCD");
    EXPECT_EQ(std::get<std::string>(*entry->valueForKey("result")), "DEADBEEF");
    EXPECT_EQ(entry->valueForKey("size"), nullptr);
    EXPECT_EQ(entry->valueForUndefinedKey(""), nullptr);
    // Key lookup is case-sensitive, so "Status" does not find "status".
    EXPECT_EQ(entry->valueForUndefinedKey("Status"), nullptr);
}

TEST(FileEntry, ResultNeverSetReadsBackEmpty) {
    TWFileEntry entry;
    // Three values for four keys leave "result" without an entry. The getter turns that into an
    // empty string, while lookup by key returns null, which tells an absent value from a stored
    // empty one.
    entry.setProperties(Properties({images::error(), std::string("/f"), std::string("Unknown")},
                                   entry.defaultKeys()));
    EXPECT_EQ(entry.result(), "");
    EXPECT_EQ(entry.valueForKey("result"), nullptr);
}

TEST(ImageName, SameNameGivesEqualHandlesAndTheEmptyImageIsTheDefault) {
    EXPECT_EQ(ImageName::named("button_ok"), images::ok());
    EXPECT_EQ(ImageName::named("button_ok").name(), "button_ok");
    EXPECT_EQ(images::pending().name(), "button_cancel.png");
    EXPECT_EQ(images::mismatch().name(), "button_cancel");
    EXPECT_EQ(images::error().name(), "error.png");
    // These two names differ only by the ".png" ending, so handles must compare the whole name.
    EXPECT_FALSE(images::pending() == images::mismatch());
    EXPECT_EQ(ImageName::named(""), ImageName());
    EXPECT_TRUE(ImageName().isEmpty());
    EXPECT_EQ(ImageName().name(), "");

    FileEntryRef a = TWFileEntry::make(ImageName::named("button_ok"), "/a", "", "");
    FileEntryRef b =
        TWFileEntry::make(ImageName::named(std::string("button_") + "ok"), "/b", "", "");
    EXPECT_EQ(a->status(), b->status());
}

}  // namespace
