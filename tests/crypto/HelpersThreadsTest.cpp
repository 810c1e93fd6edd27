// The compression and crypto helpers keep no state: many threads at once get the results one
// thread gets, the first calls (which set up the shared ciphers) included.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server/AESEncrypt.h"
#include "server/Base64Encrypt.h"
#include "update/GzipUtils.h"
#include "update/ZLibUtils.h"

namespace {

TEST(HelpersThreads, ConcurrentCallsGiveTheSingleThreadedResults) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    // One key for each AES size, so all three ciphers are in use at the same time.
    const std::string keys[] = {"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef"};
    // The workers only count mismatches, and the main thread asserts once at the end.
    std::atomic<int> wrong{0};
    // Holds every worker back until all are started. Without it the first thread could finish its
    // first calls alone, and the setup would not be contended.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it. The rest is taken by reference and
        // outlives the workers, which are joined below.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(i);
                // In round 0 threads 0 to 5 take keys 0, 1, 2, 0, 1, 2, so two threads make the
                // first call for each key size.
                const std::string& key = keys[(t + i) % 3];
                if (AESEncrypt::Decrypt(AESEncrypt::Encrypt(text, key), key) != text) ++wrong;
                const std::vector<uint8_t> bytes(text.begin(), text.end());
                if (Orv::GzipUtils::Decompress(Orv::GzipUtils::Compress(bytes)) != bytes) ++wrong;
                if (Orv::GzipUtils::deCompressBytes(Orv::GzipUtils::compressBytes(bytes)) != bytes) ++wrong;
                if (Orv::ZLibUtils::UnzipBase64ToString("H4sIAAAAAAACA0tMSgYAwkEkNQMAAAA=") != "abc") ++wrong;
                if (Base64Encrypt::DecodeBase64("UTF-16LE", Base64Encrypt::EncodeBase64("UTF-16LE", text)) != text) ++wrong;
            }
        });
    }
    go = true;
    // After the joins no worker can still add to the count, so the value read next is final.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
