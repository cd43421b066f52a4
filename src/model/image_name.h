#pragma once

#include <string>
#include <string_view>

// A status image as the core knows it: a handle to an image name. The window resolves the
// name to one of its own pictures; the core only compares and carries handles.
//
// Names are interned, so a handle is one pointer: copying it is free, and two handles made
// from the same name are equal. The default handle is the empty image (no picture, no name).
class ImageName {
public:
    ImageName() = default;

    // The handle for `name`; the empty name gives the empty image.
    static ImageName named(std::string_view name);

    bool isEmpty() const { return name_ == nullptr; }
    // The name, or "" for the empty image.
    std::string_view name() const;

    friend bool operator==(ImageName a, ImageName b) { return a.name_ == b.name_; }

private:
    explicit ImageName(const std::string* name) : name_(name) {}
    const std::string* name_ = nullptr;
};

// The status images every part of the program uses.
namespace images {
ImageName pending();   // "button_cancel.png": waiting in the pending queue
ImageName computed();  // "computed": checksummed, with nothing to compare it with
ImageName ok();        // "button_ok": compared with a reference and matching
ImageName mismatch();  // "button_cancel": computed, differing from the expected checksum
ImageName error();     // "error.png": missing, unrecognized or unreadable
}  // namespace images
