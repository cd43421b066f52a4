// Tallwick's entry point: with --batch, --help or --version the command line; otherwise the
// window, with the remaining arguments as files to open.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/batch.h"
#include "app/window_loader.h"
#include "controller/tallwick.h"

namespace {

constexpr const char* kUsage =
    "usage: tallwick [FILE...]\n"
    "       tallwick --batch [--algorithm crc32|md5|sha1] [--save FILE] PATH...\n"
    "       tallwick --help | --version\n";

int usageError(const std::string& reason) {
    std::fprintf(stderr, "tallwick: %s\n%s", reason.c_str(), kUsage);
    return batch_exit::usage;
}

void printHelp() {
    std::printf(
        "%s\n"
        "Computes and verifies file checksums. Without --batch it opens its window and adds\n"
        "the FILEs (files, folders, SFV lists) to it.\n\n"
        "  --batch              check the PATHs without a window and print the results:\n"
        "                       files and folders are checksummed, SFV lists verified\n"
        "  --algorithm NAME     crc32 (default), md5 or sha1, for files no list names\n"
        "  --save FILE          also save the results as an SFV list in FILE\n"
        "  --help               show this help\n"
        "  --version            show the version\n\n"
        "Output: one line per file, STATUS<TAB>EXPECTED<TAB>RESULT<TAB>PATH, STATUS being\n"
        "verified, failed or error; then the counts. Exit status: 0 all verified, 1 some\n"
        "failed or in error (or nothing to verify), 2 usage error, 3 --save failed.\n",
        kUsage);
}

bool algorithmIndex(const char* name, int& index) {
    const char* names[] = {"crc32", "md5", "sha1"};
    for (int i = 0; i < 3; ++i) {
        if (strcasecmp(name, names[i]) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// Whether the command line asks for the command-line front end rather than the window.
bool wantsCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "--batch" || argument == "--help" || argument == "--version" ||
            argument.rfind("--algorithm", 0) == 0 || argument.rfind("--save", 0) == 0) {
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv) {
    if (!wantsCommandLine(argc, argv)) {
        return runWindowModule(argc, argv);
    }
    enum { kBatch = 1, kAlgorithm, kSave, kHelp, kVersion };
    const option longOptions[] = {{"batch", no_argument, nullptr, kBatch},
                                  {"algorithm", required_argument, nullptr, kAlgorithm},
                                  {"save", required_argument, nullptr, kSave},
                                  {"help", no_argument, nullptr, kHelp},
                                  {"version", no_argument, nullptr, kVersion},
                                  {nullptr, 0, nullptr, 0}};
    BatchOptions options;
    bool batch = false;
    opterr = 0;
    int choice = 0;
    while ((choice = getopt_long(argc, argv, "+", longOptions, nullptr)) != -1) {
        switch (choice) {
            case kBatch:
                batch = true;
                break;
            case kAlgorithm:
                if (!algorithmIndex(optarg, options.algorithmIndex)) {
                    return usageError(std::string("unknown algorithm '") + optarg + "'");
                }
                break;
            case kSave:
                options.saveTo = optarg;
                break;
            case kHelp:
                printHelp();
                return 0;
            case kVersion:
                std::printf("Tallwick %s\n", TWTallwick::buildVersion().c_str());
                return 0;
            default:
                if (optopt == kAlgorithm || optopt == kSave) {
                    return usageError(std::string("option '") + argv[optind - 1] +
                                      "' needs a value");
                }
                return usageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    for (int i = optind; i < argc; ++i) {
        options.paths.emplace_back(argv[i]);
    }
    if (!batch) {
        return usageError("--algorithm and --save need --batch");
    }
    if (options.paths.empty()) {
        return usageError("no PATH given");
    }
    return runBatch(options);
}
