#pragma once

// File-reading doubles for the worker's seam: a source that hands out bytes from memory
// and can fail or run a callback at a given piece, and an opener that serves such sources
// by path and hands every other path to the real opener.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "worker/file_reader.h"

struct Script {
    std::uint64_t size = 0;  // bytes the file yields; each byte is `fill`
    unsigned char fill = 0;
    std::uint64_t failAtPiece = 0;  // 0: never; n: the n-th read fails
    // Runs before piece n is handed out (1-based), and once with 0 at the end of the file.
    std::function<void(std::uint64_t piece)> onPiece;
};

class ScriptedSource : public FileSource {
public:
    explicit ScriptedSource(Script script) : script_(std::move(script)) {
        std::fill(std::begin(bytes_), std::end(bytes_), script_.fill);
    }
    Read next(const unsigned char*& piece, std::size_t& length) override {
        if (script_.failAtPiece != 0 && pieces_ + 1 == script_.failAtPiece) {
            return Read::error;
        }
        if (delivered_ == script_.size) {
            if (script_.onPiece) {
                script_.onPiece(0);
            }
            return Read::end;
        }
        ++pieces_;
        if (script_.onPiece) {
            script_.onPiece(pieces_);
        }
        length = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceSize, script_.size - delivered_));
        piece = bytes_;
        delivered_ += length;
        return Read::piece;
    }

private:
    Script script_;
    unsigned char bytes_[kPieceSize];
    std::uint64_t delivered_ = 0;
    std::uint64_t pieces_ = 0;
};

class ScriptedOpener : public FileOpener {
public:
    void serve(const std::string& path, Script script) { scripts_[path] = std::move(script); }
    void refuse(const std::string& path, Outcome outcome) { refusals_[path] = outcome; }

    Opened open(const std::string& path) override {
        if (auto refusal = refusals_.find(path); refusal != refusals_.end()) {
            return {refusal->second, nullptr, "refused by the test"};
        }
        if (auto script = scripts_.find(path); script != scripts_.end()) {
            return {Outcome::opened, std::make_unique<ScriptedSource>(script->second), ""};
        }
        return real_.open(path);
    }

private:
    std::map<std::string, Script> scripts_;
    std::map<std::string, Outcome> refusals_;
    PosixFileOpener real_;
};
