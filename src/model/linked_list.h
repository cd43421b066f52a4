#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Raised by AILinkedList::insertObject for an index above the count.
class RangeError : public std::out_of_range {
public:
    explicit RangeError(std::uint32_t index);
};

// One node of an AILinkedList. It holds a counted reference to its object; the links own
// nothing. A node is only touched under its list's lock.
template <typename T>
class AILinkedListObject {
public:
    using ObjectRef = std::shared_ptr<T>;

    explicit AILinkedListObject(ObjectRef object) : object_(std::move(object)) {}

    const ObjectRef& object() const { return object_; }

    // Sets `next`; a node given also gets this node as its `last`.
    void setNextObject(AILinkedListObject* next) {
        next_ = next;
        if (next != nullptr) {
            next->setLastObject(this);
        }
    }
    void setLastObject(AILinkedListObject* last) { last_ = last; }
    AILinkedListObject* lastObject() const { return last_; }
    AILinkedListObject* nextObject() const { return next_; }

private:
    ObjectRef object_;
    AILinkedListObject* last_ = nullptr;
    AILinkedListObject* next_ = nullptr;
};

// A doubly linked list of counted references that guards itself with one recursive lock:
// every operation holds it for its whole body, so each is atomic against every other.
// Indexes are unsigned 32-bit, counted from 0 at the front. The ends cost constant time;
// any other index walks from the front. Removed objects are handed back to the caller.
template <typename T>
class AILinkedList {
public:
    using Node = AILinkedListObject<T>;
    using ObjectRef = typename Node::ObjectRef;

    AILinkedList() = default;
    AILinkedList(const AILinkedList&) = delete;
    AILinkedList& operator=(const AILinkedList&) = delete;

    // Destroys the nodes from front to back.
    ~AILinkedList() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        while (front_ != nullptr) {
            std::unique_ptr<Node> node(front_);
            front_ = node->nextObject();
        }
        back_ = nullptr;
        count_ = 0;
    }

    // Removes every entry, from the last index down to index 0, in one atomic step; returns
    // how many there were.
    std::size_t dump() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        const std::size_t removed = count_;
        while (count_ > 0) {
            removeObjectAtIndex(count_ - 1);
        }
        return removed;
    }

    // The node at `index`, or null when the index is not below the count.
    Node* linkedListObjectAtIndex(std::uint32_t index) const {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!(index < count_)) {
            return nullptr;
        }
        if (index == 0) {
            return front_;
        }
        if (index == count_ - 1) {
            return back_;
        }
        Node* node = front_;
        for (std::uint32_t step = 0; step < index; ++step) {
            node = node->nextObject();
        }
        return node;
    }

    ObjectRef objectAtIndex(std::uint32_t index) const {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        Node* node = linkedListObjectAtIndex(index);
        return node == nullptr ? ObjectRef() : node->object();
    }
    ObjectRef objectAtFront() const {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return objectAtIndex(0);
    }
    // On an empty list count - 1 wraps to 4294967295, which names no node.
    ObjectRef objectAtEnd() const {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return objectAtIndex(count_ - 1);
    }

    std::uint32_t count() const {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return count_;
    }

    // Inserts `object` so that it stands at `index`; throws RangeError, leaving the list
    // unchanged, for an index above the count.
    void insertObject(ObjectRef object, std::uint32_t index) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (index > count_) {
            throw RangeError(index);
        }
        auto owned = std::make_unique<Node>(std::move(object));
        Node* previous = nullptr;
        Node* following = nullptr;
        if (index == count_) {
            previous = back_;
        } else {
            previous = index == 0 ? nullptr : linkedListObjectAtIndex(index - 1);
            following = index == 0 ? front_ : linkedListObjectAtIndex(index);
        }
        Node* node = owned.release();  // the chain owns it from here on
        if (previous == nullptr) {
            front_ = node;
        }
        if (following == nullptr) {
            back_ = node;
        }
        if (previous != nullptr) {
            previous->setNextObject(node);
        }
        node->setNextObject(following);
        ++count_;
    }
    void insertObjectAtFront(ObjectRef object) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        insertObject(std::move(object), 0);
    }
    void insertObjectAtEnd(ObjectRef object) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        insertObject(std::move(object), count_);
    }

    // Takes the node at `index` out of the list and hands back its object; none, with
    // nothing changed, when the index is not below the count.
    ObjectRef removeObjectAtIndex(std::uint32_t index) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        std::unique_ptr<Node> node(linkedListObjectAtIndex(index));
        if (node == nullptr) {
            return ObjectRef();
        }
        Node* previous = node->lastObject();
        Node* following = node->nextObject();
        if (previous == nullptr) {
            front_ = following;
        }
        if (following == nullptr) {
            back_ = previous;
        }
        if (previous != nullptr) {
            previous->setNextObject(following);
        } else if (following != nullptr) {
            following->setLastObject(nullptr);
        }
        --count_;
        return node->object();
    }
    ObjectRef removeObjectAtFront() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return removeObjectAtIndex(0);
    }
    ObjectRef removeObjectAtEnd() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return removeObjectAtIndex(count_ - 1);
    }

protected:
    std::recursive_mutex& lock() const { return lock_; }

private:
    Node* front_ = nullptr;
    Node* back_ = nullptr;
    std::uint32_t count_ = 0;
    mutable std::recursive_mutex lock_;
};

// Entries handed to an AIQueue together, in a form cheaper to hold than their objects: the
// objects are made one at a time as they are taken, from the last one back to the first.
template <typename T>
class AIQueueBundle {
public:
    virtual ~AIQueueBundle() = default;
    // How many entries are still in it.
    virtual std::size_t remaining() const = 0;
    // Makes the last entry still in it, and takes it out. Only called while some remain.
    virtual std::shared_ptr<T> takeLast() = 0;
};

// The pending queue: in at the end, out from the end, so the entry enqueued most recently
// comes out first. A bundle enqueued stands at the end as its entries would, in its order.
// Bundled entries are seen by enqueue, dequeue, count and dump alone: the queue is used
// through these only.
template <typename T>
class AIQueue : public AILinkedList<T> {
public:
    using ObjectRef = typename AILinkedList<T>::ObjectRef;
    using Bundle = AIQueueBundle<T>;

    void enqueue(ObjectRef object) {
        std::lock_guard<std::recursive_mutex> guard(this->lock());
        this->insertObjectAtEnd(std::move(object));
    }
    void enqueueBundle(std::unique_ptr<Bundle> bundle) {
        std::lock_guard<std::recursive_mutex> guard(this->lock());
        if (bundle == nullptr || bundle->remaining() == 0) {
            return;
        }
        bundled_ += bundle->remaining();
        bundles_.push_back({std::move(bundle), AILinkedList<T>::count()});
    }
    ObjectRef dequeue() {
        std::lock_guard<std::recursive_mutex> guard(this->lock());
        if (bundles_.empty() || AILinkedList<T>::count() > bundles_.back().objectsBefore) {
            return this->removeObjectAtEnd();
        }
        Bundle& last = *bundles_.back().bundle;
        ObjectRef object = last.takeLast();
        --bundled_;
        if (last.remaining() == 0) {
            bundles_.pop_back();
        }
        return object;
    }
    // The objects and the bundled entries.
    std::uint32_t count() const {
        std::lock_guard<std::recursive_mutex> guard(this->lock());
        return AILinkedList<T>::count() + static_cast<std::uint32_t>(bundled_);
    }
    std::size_t dump() {
        std::lock_guard<std::recursive_mutex> guard(this->lock());
        const std::size_t removed = AILinkedList<T>::dump() + bundled_;
        bundles_.clear();
        bundled_ = 0;
        return removed;
    }

private:
    struct Placed {
        std::unique_ptr<Bundle> bundle;
        std::uint32_t objectsBefore;  // the objects in the list when it was enqueued
    };
    std::vector<Placed> bundles_;  // in the order enqueued
    std::size_t bundled_ = 0;      // entries in all of them
};
