#include "model/image_name.h"

#include <mutex>
#include <unordered_set>

namespace {

// Interned names live for the whole process; the set's nodes never move, so the pointers
// handed out stay valid. Records are made on both threads, hence the lock.
struct NameTable {
    std::mutex lock;
    std::unordered_set<std::string> names;
};

NameTable& nameTable() {
    static NameTable table;
    return table;
}

}  // namespace

ImageName ImageName::named(std::string_view name) {
    if (name.empty()) {
        return ImageName();
    }
    NameTable& table = nameTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto [position, inserted] = table.names.emplace(name);
    (void)inserted;
    return ImageName(&*position);
}

std::string_view ImageName::name() const {
    return name_ == nullptr ? std::string_view() : std::string_view(*name_);
}

namespace images {

ImageName pending() {
    static const ImageName image = ImageName::named("button_cancel.png");
    return image;
}

ImageName computed() {
    static const ImageName image = ImageName::named("computed");
    return image;
}

ImageName ok() {
    static const ImageName image = ImageName::named("button_ok");
    return image;
}

ImageName mismatch() {
    static const ImageName image = ImageName::named("button_cancel");
    return image;
}

ImageName error() {
    static const ImageName image = ImageName::named("error.png");
    return image;
}

}  // namespace images
