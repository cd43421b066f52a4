// Tallwick's entry point: with --batch, --help or --version the command line; otherwise the
// window, with the remaining arguments as files to open.
#include <getopt.h>

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "app/console.h"
#include "app/window_loader.h"
#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/argument_paths.h"
#include "platform/heap_growth.h"

namespace {

// Goes to stderr after a usage error and to stdout ahead of kHelp, so it has to read well in both
// places.
constexpr const char* kUsage =
    "Usage: tallwick [FILE]...\n"
    "  or:  tallwick --batch [OPTION]... [--] PATH...\n"
    "  or:  tallwick --help | --version\n";

constexpr const char* kTryHelp = "Try 'tallwick --help' for more information.\n";

// Printed straight after kUsage. The limits and defaults in it are plain text: the 16 of --jobs
// does not follow TWTallwick::mostWorkerThreads(), which jobCount enforces, so the two have to be
// changed together.
constexpr const char* kHelp =
    "Compute and verify file checksums. Without --batch, open the window and add the\n"
    "FILEs (files, folders, checksum lists) to it.\n\n"
    "  --batch              check the PATHs without a window and print the results:\n"
    "                       files and folders are checksummed, checksum lists verified\n"
    "                       (SFV; MD5SUMS, SHA256SUMS, *.md5, *.sha1, *.sha256, *.sha512\n"
    "                       as the coreutils tools write them; BSD-tag CHECKSUM lists;\n"
    "                       only files: a folder so named is walked, one named *.sfv\n"
    "                       skipped)\n"
    "  --algorithm NAME     crc32 (default), md5, sha1, sha256 or sha512, for files no list\n"
    "                       names\n"
    "  --save FILE          also save the results as a checksum list in FILE, its format\n"
    "                       by FILE's extension: .sha256, .sha512, .sha1 or .md5 a list as\n"
    "                       sha256sum and the like write (of that algorithm's checksums\n"
    "                       only; without --algorithm, files are checksummed with it),\n"
    "                       any other an SFV list (an empty FILE is a usage error)\n"
    "  --jobs N             checksum N files at once (default: one per core, at most 16;\n"
    "                       records come in the same order whatever N)\n"
    "  --format FORMAT      print the records as text (the default) or json\n"
    "  --quiet              print only the failed records and those in error, then the\n"
    "                       counts\n"
    "  --help               display this help and exit\n"
    "  --version            output version information and exit\n\n"
    "Options may stand before or after the PATHs; every argument after -- is a PATH.\n\n"
    "Text output: one line per file, STATUS<TAB>EXPECTED<TAB>RESULT<TAB>PATH, STATUS being\n"
    "computed (checksummed, nothing to compare it with; EXPECTED empty), verified or failed\n"
    "(compared with a list's checksum), or error; then the counts,\n"
    "'files: N computed: N verified: N failed: N errors: N'. A PATH at which nothing\n"
    "exists is an error (Missing), as is a file gone before its turn ('Vanished before it\n"
    "was read'); for each missing or unreadable file stderr tells why, as\n"
    "'tallwick: PATH: REASON'; a PATH whose name begins with . is skipped, and stderr\n"
    "says 'tallwick: PATH: skipped (a hidden name)'. In these lines, the progress line\n"
    "and every message, a backslash, tab, line feed and carriage return are written\n"
    "\\\\, \\t, \\n and \\r, any other control byte (below 0x20, and 0x7F) as \\xhh (two\n"
    "lower-case hex digits, ESC is \\x1b); all other bytes as they are.\n\n"
    "JSON output: one object per line per file, with the keys status, expected, result,\n"
    "path, algorithm and reason; then\n"
    "{\"files\":N,\"computed\":N,\"verified\":N,\"failed\":N,\"errors\":N}.\n"
    "A path that is not valid UTF-8 also comes as path_bytes, its exact bytes in lower-case\n"
    "hex; path then shows it with U+FFFD for the bytes that are not UTF-8.\n\n"
    "Exit status: 0 every file computed or verified, 1 some failed or in error (or nothing\n"
    "to check, or the output could not be written), 2 usage error, 3 --save failed.\n\n"
    "Full documentation: man tallwick\n";

constexpr const char* kVersionText =
    "Copyright (c) 2026 The Tallwick developers\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// getopt_long returns these. kPath has to be 1, the value it gives for an argument that is no
// option when the option string begins with "-"; the rest run from 2 to 9, clear of -1 for the end
// and '?' for an error.
enum { kPath = 1, kBatch, kAlgorithm, kSave, kJobs, kHelpOption, kVersion, kFormat, kQuiet };

// getopt_long's table; wantsCommandLine recognizes the same names.
const option kLongOptions[] = {{"batch", no_argument, nullptr, kBatch},
                               {"algorithm", required_argument, nullptr, kAlgorithm},
                               {"save", required_argument, nullptr, kSave},
                               {"jobs", required_argument, nullptr, kJobs},
                               {"help", no_argument, nullptr, kHelpOption},
                               {"version", no_argument, nullptr, kVersion},
                               {"format", required_argument, nullptr, kFormat},
                               {"quiet", no_argument, nullptr, kQuiet},
                               {nullptr, 0, nullptr, 0}};

// Returns the status so that a caller can report and leave in one statement. printError escapes
// the reason, so callers may quote an argument in it as it was typed.
int usageError(const std::string& reason) {
    printError(reason);
    std::fputs(kUsage, stderr);
    std::fputs(kTryHelp, stderr);
    return batch_exit::usage;
}

// The exit status of a command whose whole work was writing on stdout.
int afterPrinting() {
    // Text still in the buffer meets a full disk only at this flush, so the status has to wait for
    // it: `tallwick --help > /dev/full` ends with 1, not 0.
    return finishStandardOutput() ? batch_exit::ok : batch_exit::notOk;
}

// Matches without regard to case, so "SHA256" gives 3. The order of the names is the numbering of
// BatchOptions::algorithmIndex, and the array needs at least kAlgorithmCount entries; on an
// unknown name `index` keeps its value.
bool algorithmIndex(const char* name, int& index) {
    const char* names[] = {"crc32", "md5", "sha1", "sha256", "sha512"};
    for (int i = 0; i < kAlgorithmCount; ++i) {
        if (strcasecmp(name, names[i]) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

// Like algorithmIndex, ignores case and leaves its target alone when the name is unknown.
bool outputFormat(const char* name, OutputFormat& format) {
    if (strcasecmp(name, "text") == 0) {
        format = OutputFormat::text;
    } else if (strcasecmp(name, "json") == 0) {
        format = OutputFormat::json;
    } else {
        return false;
    }
    return true;
}

// A --jobs value: a whole number from 1 to the most the worker takes.
bool jobCount(const char* text, int& jobs) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look out of range.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end == text means that no digits were found ("" or "x"), and a character left at end refuses
    // "8x". The range is tested while the value is still a long, so the cast below cannot cut it.
    if (errno != 0 || end == text || *end != '\0' || value < 1 ||
        value > TWTallwick::mostWorkerThreads()) {
        return false;
    }
    jobs = static_cast<int>(value);
    return true;
}

// Whether `argument` names one of the long options, whole or by an abbreviation, as
// getopt_long reads it ("--save=x", "--bat").
bool isLongOption(std::string_view argument) {
    if (!argument.starts_with("--")) {
        return false;
    }
    // For "--save=x" the '=' is at 6, and 6 - 2 leaves the four characters "save". Without '='
    // find gives npos, which less 2 is still far longer than the argument, so substr takes all the
    // rest.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    if (name.empty()) {
        return false;  // "--" itself, or "--=..."
    }
    // A prefix is enough: "bat" matches "batch". The names begin with different letters, so even
    // one letter picks a single option; the null last row, which getopt_long needs as its end
    // mark, is passed over.
    for (const option& known : kLongOptions) {
        if (known.name != nullptr && std::string_view(known.name).starts_with(name)) {
            return true;
        }
    }
    return false;
}

// The PATHs are usable: none is empty, and the relative ones have a folder to stand in.
int checkPaths(BatchOptions& options) {
    bool anyRelative = false;
    for (const std::string& path : options.paths) {
        if (path.empty()) {
            return usageError("an empty PATH names no file");
        }
        // path[0] is a real character here because an empty path has returned above. One path
        // without a leading '/' is enough to need the folder; when all are absolute the lookup is
        // skipped and cannot fail the run.
        anyRelative = anyRelative || path[0] != '/';
    }
    if (!anyRelative) {
        return batch_exit::ok;
    }
    int error = 0;
    const std::optional<std::string> folder = workingFolderPath(error);
    if (!folder) {
        return usageError(std::string("the working folder cannot be found (") +
                          std::strerror(error) + "): give absolute PATHs");
    }
    options.workingFolder = *folder;
    return batch_exit::ok;
}

}  // namespace

// Whether the command line asks for the command-line front end rather than the window: it
// holds one of the options before any "--".
bool wantsCommandLine(int argc, char** argv) {
    // Starts after the program's name. `tallwick -- --batch` stops at "--" and goes to the window,
    // with "--batch" as a plain argument.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (isLongOption(argument)) {
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv) {
    growHeapsInLargeSteps();
    // Decided before getopt_long runs, so the window module gets argc and argv as they came.
    if (!wantsCommandLine(argc, argv)) {
        return runWindowModule(argc, argv);
    }
    BatchOptions options;
    bool batch = false;
    // Silences getopt_long's own messages; the default case below reports through usageError,
    // which escapes what was typed.
    opterr = 0;
    int choice = 0;
    // "-": options are taken wherever they stand and the PATHs come back in their order,
    // whatever POSIXLY_CORRECT says; "--" ends the options.
    while ((choice = getopt_long(argc, argv, "-", kLongOptions, nullptr)) != -1) {
        switch (choice) {
            case kPath:
                options.paths.emplace_back(optarg);
                break;
            case kBatch:
                batch = true;
                break;
            case kAlgorithm:
                if (!algorithmIndex(optarg, options.algorithmIndex)) {
                    return usageError(std::string("unknown algorithm '") + optarg + "'");
                }
                // Tells a requested crc32 from the default, since both have index 0.
                options.algorithmGiven = true;
                break;
            case kSave:
                // An empty saveTo means that nothing is to be saved, so without this test
                // `--save=` would drop the request in silence.
                if (*optarg == '\0') {
                    return usageError("--save: an empty FILE names no file");
                }
                options.saveTo = optarg;
                break;
            case kJobs:
                if (!jobCount(optarg, options.jobs)) {
                    return usageError(std::string("--jobs takes a number from 1 to ") +
                                      std::to_string(TWTallwick::mostWorkerThreads()) + ", not '" +
                                      optarg + "'");
                }
                break;
            case kFormat:
                if (!outputFormat(optarg, options.output.format)) {
                    return usageError(std::string("unknown format '") + optarg +
                                      "' (text or json)");
                }
                break;
            case kQuiet:
                options.output.quiet = true;
                break;
            // Answers at once, with or without --batch, and later arguments are not read. An
            // earlier bad one has already returned: `--jobs 0 --help` is a usage error.
            case kHelpOption:
                writeStandardOutput(std::string(kUsage) + kHelp);
                return afterPrinting();
            case kVersion:
                writeStandardOutput("Tallwick " + TWTallwick::buildVersion() + "\n" + kVersionText);
                return afterPrinting();
            default:
                // When a value is missing, getopt_long leaves the option's own number in optopt,
                // so `tallwick --batch --save` arrives here with kSave. The four tested are the
                // required_argument rows of kLongOptions; a new one belongs here too, or its
                // missing value is reported as an unknown option.
                if (optopt == kAlgorithm || optopt == kSave || optopt == kJobs ||
                    optopt == kFormat) {
                    return usageError(std::string("option '") + argv[optind - 1] +
                                      "' needs a value");
                }
                return usageError(std::string("unknown option '") + argv[optind - 1] + "'");
        }
    }
    // Arguments after "--" are not handed out by the loop, and optind stands on the first of them.
    // Without "--" it equals argc and nothing is added.
    for (int i = optind; i < argc; ++i) {
        options.paths.emplace_back(argv[i]);
    }
    // Tested only after the loop because --batch may stand last. A command line such as `tallwick
    // --quiet a.txt` ends here: wantsCommandLine accepts it for its --quiet.
    if (!batch) {
        return usageError("--algorithm, --save, --jobs, --format and --quiet need --batch");
    }
    if (options.paths.empty()) {
        return usageError("no PATH given");
    }
    // Needs the whole list of PATHs, so it follows both places that add to it. A status other than
    // ok has been reported already and is just passed on.
    const int usable = checkPaths(options);
    return usable == batch_exit::ok ? runBatch(options) : usable;
}
