// Throughput of the checksum kernels, ours against the libraries' own calls over the same
// buffers: CRC-32 through uulib_crc32 (table and folding paths) and the table alone; MD5 and
// SHA-1, SHA-256 and SHA-512 through our Digest and through libcrypto's EVP interface directly.
#include <benchmark/benchmark.h>
#include <isa-l/crc.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "checksum/checksum.h"
#include "checksum/crc32.h"

namespace {

// 1 MiB of pseudo-random bytes, made once.
const std::vector<unsigned char>& buffer() {
    // The static is filled by the lambda on the first call and handed out by reference after that,
    // so every benchmark reads the same bytes at the same address.
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> bytes(1U << 20U);
        std::uint32_t x = 12345;
        for (unsigned char& b : bytes) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same sequence in
            // each run. The first step turns 12345 into 3554416254.
            x = x * 1103515245U + 12345U;
            // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly; the
            // lowest just alternates. 3554416254 >> 16 is 54236, which is stored as 220.
            b = static_cast<unsigned char>(x >> 16U);
        }
        return bytes;
    }();
    return data;
}

// Feeds 1 MiB per iteration in pieces of state.range(0) bytes.
template <typename Feed>
void feedMiB(benchmark::State& state, Feed feed) {
    // The piece size must be above zero and divide 1 MiB evenly: the loop below passes a full
    // piece each time and doesn't shorten the last one. 1024 gives 1024 calls per iteration, 1 <<
    // 20 gives one.
    const auto piece = static_cast<std::size_t>(state.range(0));
    const std::vector<unsigned char>& data = buffer();
    for (auto _ : state) {
        for (std::size_t done = 0; done < data.size(); done += piece) {
            feed(data.data() + done, piece);
        }
    }
    // The library divides this total by the measured time to report bytes per second, which makes
    // runs with different piece sizes comparable.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(data.size()));
}

void BM_uulib_crc32(benchmark::State& state) {
    std::uint32_t crc = 0;
    // The checksum is captured by reference and goes back in as the next call's start value, so
    // each call depends on the one before, across iterations too.
    feedMiB(state, [&crc](const unsigned char* p, std::size_t n) {
        crc = uulib_crc32(crc, p, static_cast<std::uint32_t>(n));
    });
    // Uses the final value, so that the compiler can't drop the calls as having no effect.
    benchmark::DoNotOptimize(crc);
}

void BM_crc32_by_table(benchmark::State& state) {
    std::uint32_t crc = 0;
    feedMiB(state, [&crc](const unsigned char* p, std::size_t n) {
        crc = crc32_by_table(crc, p, static_cast<std::uint32_t>(n));
    });
    benchmark::DoNotOptimize(crc);
}

void BM_isal_crc32_gzip_refl(benchmark::State& state) {
    std::uint32_t crc = 0;
    feedMiB(state,
            [&crc](const unsigned char* p, std::size_t n) { crc = crc32_gzip_refl(crc, p, n); });
    benchmark::DoNotOptimize(crc);
}

void digestThroughOurs(benchmark::State& state, ChecksumAlgorithm algorithm) {
    for (auto _ : state) {
        // Constructing the Digest is kept off the clock; feeding it and finishing it are timed.
        // Each iteration needs a new one because finish() ends the digest.
        state.PauseTiming();
        Digest digest(algorithm);
        state.ResumeTiming();
        const auto piece = static_cast<std::size_t>(state.range(0));
        const std::vector<unsigned char>& data = buffer();
        for (std::size_t done = 0; done < data.size(); done += piece) {
            digest.feed(data.data() + done, piece);
        }
        benchmark::DoNotOptimize(digest.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

void digestThroughEvp(benchmark::State& state, const EVP_MD* type) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // EVP_MAX_MD_SIZE is room for the longest digest libcrypto produces, so one buffer serves all
    // four algorithms.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state) {
        // One context serves all iterations. It has to be initialised again each time, since a
        // finalised context takes no more data until then.
        EVP_DigestInit_ex(context, type, nullptr);
        const auto piece = static_cast<std::size_t>(state.range(0));
        const std::vector<unsigned char>& data = buffer();
        for (std::size_t done = 0; done < data.size(); done += piece) {
            EVP_DigestUpdate(context, data.data() + done, piece);
        }
        EVP_DigestFinal_ex(context, out, &size);
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(context);
    // 1 << 20 is the size of buffer() and has to change with it, or the reported rate will be
    // wrong.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

void BM_md5_ours(benchmark::State& state) {
    digestThroughOurs(state, ChecksumAlgorithm::MD5);
}
void BM_md5_libcrypto(benchmark::State& state) {
    digestThroughEvp(state, EVP_md5());
}
void BM_sha1_ours(benchmark::State& state) {
    digestThroughOurs(state, ChecksumAlgorithm::SHA1);
}
void BM_sha1_libcrypto(benchmark::State& state) {
    digestThroughEvp(state, EVP_sha1());
}
void BM_sha256_ours(benchmark::State& state) {
    digestThroughOurs(state, ChecksumAlgorithm::SHA256);
}
void BM_sha256_libcrypto(benchmark::State& state) {
    digestThroughEvp(state, EVP_sha256());
}
void BM_sha512_ours(benchmark::State& state) {
    digestThroughOurs(state, ChecksumAlgorithm::SHA512);
}
void BM_sha512_libcrypto(benchmark::State& state) {
    digestThroughEvp(state, EVP_sha512());
}

}  // namespace

// Piece sizes: the worker's 1 KiB reads, and whole 1 MiB buffers.
BENCHMARK(BM_uulib_crc32)->Arg(1024)->Arg(1 << 20);
// Each Arg registers a separate run, and its value is what state.range(0) returns.
BENCHMARK(BM_crc32_by_table)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_isal_crc32_gzip_refl)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_md5_ours)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_md5_libcrypto)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha1_ours)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha1_libcrypto)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha256_ours)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha256_libcrypto)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha512_ours)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_sha512_libcrypto)->Arg(1024)->Arg(1 << 20);

BENCHMARK_MAIN();
