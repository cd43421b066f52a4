/*
 * Exercises a doubly linked list and the queue built on it: order, counts and links on one thread,
 * then a producer thread racing the main one. Entries are shared strings, which lets the tests
 * compare text and also watch when an object is let go. After changes to a list, a helper walks
 * the chain and checks that forward links, back links, count and index lookup agree. Queue
 * contents are read by dequeuing until null, newest first, so the expected vectors run backwards.
 * The threaded tests compare totals only after joining the producer.
 */
#include "model/linked_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Text = const std::string;
using List = AILinkedList<Text>;
using Queue = AIQueue<Text>;
using Ref = std::shared_ptr<Text>;

Ref item(const char* text) {
    return std::make_shared<Text>(text);
}

// Walks the chain both ways and checks every invariant of the links; returns the objects
// from front to back.
std::vector<std::string> checkedContents(const List& list) {
    std::vector<std::string> forward;
    const auto* front = list.linkedListObjectAtIndex(0);
    // On an empty list this index is 0 - 1, far past the end, and the lookup must answer null.
    const auto* back = list.linkedListObjectAtIndex(list.count() - 1);
    // Leaves before the walk, because the checks below dereference both pointers.
    if (list.count() == 0) {
        EXPECT_EQ(front, nullptr);
        EXPECT_EQ(back, nullptr);
        return forward;
    }
    EXPECT_EQ(front->lastObject(), nullptr);
    EXPECT_EQ(back->nextObject(), nullptr);
    const AILinkedListObject<Text>* previous = nullptr;
    for (const auto* node = front; node != nullptr; node = node->nextObject()) {
        // The pointer compared with starts at null and then lags one node behind, so a wrong back
        // link shows at the node that holds it.
        EXPECT_EQ(node->lastObject(), previous);
        forward.push_back(*node->object());
        previous = node;
    }
    EXPECT_EQ(previous, back);
    EXPECT_EQ(forward.size(), list.count());
    for (std::uint32_t i = 0; i < list.count(); ++i) {
        EXPECT_EQ(*list.objectAtIndex(i), forward[i]);
    }
    return forward;
}

std::vector<std::string> dequeueAll(Queue& queue) {
    std::vector<std::string> out;
    // A null result ends the loop, so an empty bundle that yielded null midway would cut the drain
    // short.
    while (Ref next = queue.dequeue()) {
        out.push_back(*next);
    }
    return out;
}

TEST(LinkedList, EndOperationsOnAnEmptyListYieldNone) {
    Queue queue;
    EXPECT_EQ(queue.dequeue(), nullptr);
    EXPECT_EQ(queue.objectAtEnd(), nullptr);
    EXPECT_EQ(queue.objectAtFront(), nullptr);
    EXPECT_EQ(queue.removeObjectAtEnd(), nullptr);
    EXPECT_EQ(queue.removeObjectAtFront(), nullptr);
    EXPECT_EQ(queue.count(), 0U);
    checkedContents(queue);
}

TEST(Queue, DequeuesTheNewestEntryFirst) {
    Queue queue;
    queue.enqueue(item("A"));
    queue.enqueue(item("B"));
    queue.enqueue(item("C"));
    EXPECT_EQ(dequeueAll(queue), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(queue.dequeue(), nullptr);

    // Takes mixed with enqueues: B leaves, C lands above A, and the rest drains as C, A.
    queue.enqueue(item("A"));
    queue.enqueue(item("B"));
    EXPECT_EQ(*queue.dequeue(), "B");
    queue.enqueue(item("C"));
    EXPECT_EQ(dequeueAll(queue), (std::vector<std::string>{"C", "A"}));
}

// Texts handed to the queue together, made one by one as they are taken.
class Texts : public AIQueueBundle<Text> {
public:
    explicit Texts(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    std::size_t remaining() const override { return texts_.size(); }
    // Works from the back, as the last text counts as the newest. The text is copied into its new
    // object before the pop destroys it. remaining() must be above zero, since back() on an empty
    // vector is undefined.
    Ref takeLast() override {
        Ref last = std::make_shared<Text>(texts_.back());
        texts_.pop_back();
        return last;
    }

private:
    std::vector<std::string> texts_;
};

std::unique_ptr<Texts> bundle(std::vector<std::string> texts) {
    return std::make_unique<Texts>(std::move(texts));
}

// A bundle stands where its entries would have stood had they been enqueued one by one, and
// is counted and dumped as they would have been.
TEST(Queue, BundledEntriesComeOutAsIfEnqueuedOneByOne) {
    Queue queue;
    queue.enqueue(item("A"));
    queue.enqueueBundle(bundle({"B", "C"}));
    queue.enqueueBundle(bundle({}));
    queue.enqueue(item("D"));
    queue.enqueueBundle(bundle({"E"}));
    queue.enqueueBundle(bundle({"F", "G"}));
    // 1 + 2 + 0 + 1 + 1 + 2: entries are counted, not bundles.
    EXPECT_EQ(queue.count(), 7U);
    EXPECT_EQ(*queue.dequeue(), "G");
    // Taking G left F alone in the newest bundle. H must now come out before F, although that
    // bundle is only half used.
    queue.enqueue(item("H"));
    EXPECT_EQ(queue.count(), 7U);
    EXPECT_EQ(dequeueAll(queue), (std::vector<std::string>{"H", "F", "E", "D", "C", "B", "A"}));
    EXPECT_EQ(queue.count(), 0U);

    queue.enqueueBundle(bundle({"A", "B"}));
    queue.enqueue(item("C"));
    queue.enqueueBundle(bundle({"D"}));
    // Two entries from the first bundle, then C, then D make 4, though there were only three
    // enqueue calls.
    EXPECT_EQ(queue.dump(), 4U);
    EXPECT_EQ(queue.count(), 0U);
    EXPECT_EQ(queue.dequeue(), nullptr);
    queue.enqueue(item("E"));
    EXPECT_EQ(dequeueAll(queue), (std::vector<std::string>{"E"}));
}

TEST(LinkedList, InsertionsAndRemovalsKeepTheLinksInAgreement) {
    List list;
    list.insertObject(item("A"), 0);  // empty list: both front and back
    EXPECT_EQ(list.linkedListObjectAtIndex(0), list.linkedListObjectAtIndex(list.count() - 1));
    EXPECT_EQ(*list.objectAtFront(), "A");
    EXPECT_EQ(*list.objectAtEnd(), "A");
    list.insertObject(item("C"), list.count());  // index count appends
    list.insertObject(item("B"), 1);
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"A", "B", "C"}));
    list.insertObjectAtFront(item("0"));
    list.insertObject(item("X"), 2);  // a walk from the front into the middle
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"0", "A", "X", "B", "C"}));
    EXPECT_EQ(*list.removeObjectAtIndex(2), "X");
    EXPECT_EQ(*list.removeObjectAtFront(), "0");
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"A", "B", "C"}));

    EXPECT_EQ(*list.removeObjectAtFront(), "A");
    EXPECT_EQ(*list.objectAtFront(), "B");
    // The new front must drop its link to the node just removed.
    EXPECT_EQ(list.linkedListObjectAtIndex(0)->lastObject(), nullptr);
    EXPECT_EQ(*list.removeObjectAtFront(), "B");
    EXPECT_EQ(list.linkedListObjectAtIndex(0), list.linkedListObjectAtIndex(list.count() - 1));
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"C"}));
    EXPECT_EQ(*list.removeObjectAtEnd(), "C");
    EXPECT_EQ(checkedContents(list), std::vector<std::string>{});
}

TEST(LinkedList, LookupsAndRemovalsPastTheEndYieldNoneAndChangeNothing) {
    List list;
    list.insertObjectAtEnd(item("A"));
    list.insertObjectAtEnd(item("B"));
    // 2 equals the count, which is a valid index for insertion but not for lookup or removal.
    for (std::uint32_t index : {2U, 3U, 0xFFFFFFFFU}) {
        EXPECT_EQ(list.objectAtIndex(index), nullptr) << index;
        EXPECT_EQ(list.removeObjectAtIndex(index), nullptr) << index;
    }
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"A", "B"}));
}

TEST(LinkedList, InsertionPastTheCountRaisesAndLeavesTheListUsable) {
    List list;
    list.insertObjectAtEnd(item("A"));
    list.insertObjectAtEnd(item("B"));
    struct Case {
        std::uint32_t index;
        const char* message;
    };
    // With two entries index 2 would append, so 3 is the first to raise. The message shows the
    // index as a signed 32-bit number, which turns 0xFFFFFFFF into -1.
    for (const Case& c : {Case{3, "The index 3 is out of range."},
                          Case{0xFFFFFFFFU, "The index -1 is out of range."}}) {
        try {
            list.insertObject(item("Z"), c.index);
            ADD_FAILURE() << "no error for index " << c.index;
        } catch (const std::out_of_range& error) {
            EXPECT_NE(dynamic_cast<const RangeError*>(&error), nullptr);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"A", "B"}));
    // The lock was released on the way out: another thread gets it at once.
    std::thread other([&list] { list.insertObjectAtEnd(item("C")); });
    // Were the lock still held, the thread would block and the test would hang here instead of
    // failing.
    other.join();
    EXPECT_EQ(checkedContents(list), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(LinkedList, DumpRemovesFromTheEnd) {
    // Each object tells, when it is let go, which it was: the order of removal.
    std::vector<std::string> released;
    // The deleter runs when the last reference goes, so a name is noted at the moment the list
    // drops its object. It writes to a vector declared before the list, which therefore outlives
    // it.
    auto tracked = [&released](const char* name) {
        return Ref(new Text(name), [&released](Text* text) {
            released.push_back(*text);
            delete text;
        });
    };
    List list;
    list.insertObjectAtEnd(tracked("A"));
    list.insertObjectAtEnd(tracked("B"));
    list.insertObjectAtEnd(tracked("C"));
    list.dump();
    EXPECT_EQ(released, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(list.count(), 0U);
    checkedContents(list);
    list.dump();
    EXPECT_EQ(list.count(), 0U);
}

TEST(Queue, DequeuedObjectOutlivesTheQueuesHold) {
    std::weak_ptr<Text> watch;
    Ref out;
    {
        Queue queue;
        Ref only = item("only");
        watch = only;
        // Moving gives up the test's own reference, so the queue holds the only strong one.
        queue.enqueue(std::move(only));
        out = queue.dequeue();
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(*out, "only");
    out.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(Queue, OneProducerOneConsumerLoseAndDuplicateNothing) {
    constexpr int kEntries = 100000;
    Queue queue;
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        for (int i = 0; i < kEntries; ++i) {
            queue.enqueue(std::make_shared<Text>(std::to_string(i)));
        }
        // Set after the last enqueue, so that reading false means no more entries will come.
        producing = false;
    });
    std::set<std::string> seen;
    int taken = 0;
    // Both halves are needed: the queue may be empty while the producer is still at work, and
    // entries may remain once it has finished.
    while (producing || queue.count() > 0) {
        if (Ref next = queue.dequeue()) {
            EXPECT_TRUE(seen.insert(*next).second) << "duplicate " << *next;
            ++taken;
        }
    }
    producer.join();
    while (Ref next = queue.dequeue()) {
        EXPECT_TRUE(seen.insert(*next).second) << "duplicate " << *next;
        ++taken;
    }
    EXPECT_EQ(taken, kEntries);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kEntries));
}

TEST(Queue, DumpAgainstConcurrentEnqueuesLosesTrackOfNothing) {
    // Every entry is let go exactly once by a dump or is still queued at the end.
    constexpr int kEntries = 20000;
    // Declared before the queue, whose destruction still runs the deleters of the entries left in
    // it.
    std::atomic<int> released{0};
    Queue queue;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kEntries; ++i) {
            queue.enqueue(Ref(new Text("x"), [&released](Text* text) {
                released.fetch_add(1);
                delete text;
            }));
        }
        done = true;
    });
    while (!done) {
        queue.dump();
    }
    producer.join();
    // Stable now that the producer is joined: if 19,990 entries were released, 10 must still be
    // queued.
    const int stillQueued = static_cast<int>(queue.count());
    EXPECT_EQ(released.load() + stillQueued, kEntries);
    checkedContents(queue);
}

}  // namespace
