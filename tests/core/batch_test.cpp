// The batch mode end to end: the real program run as a process on real files.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "platform/file_system.h"
#include "temp_dir.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& argument) {
    std::string q = "'";
    for (char c : argument) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs the program with `arguments` from `folder`; stdout and stderr are kept apart.
Outcome tallwick(const std::vector<std::string>& arguments, const std::string& folder) {
    const std::string errFile = folder + "/.stderr";
    std::string command = "cd " + quoted(folder) + " && " + quoted(TALLWICK_PROGRAM);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    command += " 2>" + quoted(errFile);
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = contentsOfFile(errFile).value_or("");
    return run;
}

TEST(Batch, VerifiesFilesAndListsAndTellsByItsExitStatus) {
    TempDir dir;
    const std::string a = dir.write("a.txt", "alpha");
    const std::string crcA = checksumOf(ChecksumAlgorithm::CRC32, "alpha");
    Outcome ok = tallwick({"--batch", "a.txt"}, dir.path());
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "verified\t" + crcA + "\t" + crcA + "\t" + a +
                          "\nfiles: 1 verified: 1 failed: 0 errors: 0\n");

    const std::string b = dir.write("b.txt", "beta");
    const std::string md5B = checksumOf(ChecksumAlgorithm::MD5, "beta");
    dir.write("list.sfv",
              "; made by hand\nb.txt " + md5B + "\na.txt 00000000\ngone.txt 12345678\n");
    Outcome mixed = tallwick({"--batch", dir / "list.sfv"}, "/");
    EXPECT_EQ(mixed.status, 1);
    // The missing file's record comes while the list is read; the others follow newest first.
    EXPECT_EQ(mixed.out, "error\t12345678\tMissing\t" + dir / "gone.txt" + "\n" +
                             "failed\t00000000\t" + crcA + "\t" + a + "\n" + "verified\t" + md5B +
                             "\t" + md5B + "\t" + b + "\n" +
                             "files: 3 verified: 1 failed: 1 errors: 1\n");

    Outcome sha = tallwick({"--batch", "--algorithm", "sha1", "b.txt"}, dir.path());
    EXPECT_EQ(sha.status, 0);
    EXPECT_NE(sha.out.find(checksumOf(ChecksumAlgorithm::SHA1, "beta")), std::string::npos);
}

TEST(Batch, NothingToVerifyAndUsageErrors) {
    TempDir dir;
    dir.write(".hidden", "x");
    Outcome nothing = tallwick({"--batch", ".hidden", "does-not-exist"}, dir.path());
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.out, "files: 0 verified: 0 failed: 0 errors: 0\n");
    EXPECT_NE(nothing.err.find("nothing to verify"), std::string::npos);

    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    const Case cases[] = {
        {{"--batch"}, "no PATH given"},
        {{"--batch", "--algorithm", "crc64", "x"}, "unknown algorithm 'crc64'"},
        {{"--batch", "--frobnicate", "x"}, "unknown option '--frobnicate'"},
        {{"--batch", "--save"}, "needs a value"},
        {{"--save", "out.sfv", "x"}, "need --batch"},
    };
    for (const Case& c : cases) {
        Outcome usage = tallwick(c.arguments, dir.path());
        EXPECT_EQ(usage.status, 2) << c.reason;
        EXPECT_NE(usage.err.find(c.reason), std::string::npos) << usage.err;
        EXPECT_NE(usage.err.find("usage: tallwick"), std::string::npos);
    }
    Outcome version = tallwick({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("Tallwick ", 0), 0U);
}

TEST(Batch, DotArgumentsAreTheFoldersTheyName) {
    TempDir dir;
    const std::string inside = dir.write("sub/inside", "in");
    Outcome here = tallwick({"--batch", "."}, dir / "sub");
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_NE(here.out.find("\t" + inside + "\n"), std::string::npos) << here.out;
    Outcome up = tallwick({"--batch", ".."}, dir / "sub");
    EXPECT_NE(up.out.find("\t" + inside + "\n"), std::string::npos) << up.out;
}

TEST(Batch, SaveWritesAListThatVerifiesAndReportsAFailedWrite) {
    TempDir dir;
    dir.write("one", "1");
    dir.write("two", "2");
    Outcome saved = tallwick({"--batch", "--save", "sums.sfv", "one", "two"}, dir.path());
    EXPECT_EQ(saved.status, 0) << saved.err;
    Outcome again = tallwick({"--batch", "sums.sfv"}, dir.path());
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("files: 2 verified: 2 failed: 0 errors: 0"), std::string::npos);

    Outcome failed = tallwick({"--batch", "--save", "no/such/folder/x.sfv", "one"}, dir.path());
    EXPECT_EQ(failed.status, 3);
    EXPECT_NE(failed.err.find("could not save"), std::string::npos) << failed.err;
}

}  // namespace
