// A 64 MiB download in 1 and 4 parts beside one plain libcurl transfer into a file (both
// fsynced), and a 1 KiB data request through the run loop beside a bare kept-alive libcurl GET,
// all from a loopback server.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "../EngineBoot.h"
#include "LoopbackServer.h"
#include "app/Runloop.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "http/HttpDataTask.h"
#include "http/HttpDownloadTask.h"
#include "http/HttpRequest.h"

namespace {

constexpr std::size_t kFile = std::size_t{64} << 20;

// The first call boots the engine and then touches the run loop's instance; later calls return the
// same player. Benchmarks that use tasks call this before creating one, which also keeps the boot
// out of their timed loops.
engine::Player& Engine() {
    static engine::Player& player = [&]() -> engine::Player& {
        auto& p = benchsupport::BootEngine();
        Orv::Runloop::Instance();
        return p;
    }();
    return player;
}

// Created on first use and never deleted, so the server stays up for every benchmark in the
// process.
testsupport::LoopbackServer& Server() {
    static auto* server = [] {
        auto* s = new testsupport::LoopbackServer();
        s->SetKeepAlive(true);
        std::string body(kFile, '\0');
        // The low byte of i * 31 repeats every 256 bytes, and i >> 12 shifts the pattern by one
        // for each 4 KiB block: byte 0 is 0, byte 4096 is 1.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31 + (i >> 12));
        s->Set("/big", testsupport::LoopbackServer::Answer(std::move(body)));
        s->Set("/small", testsupport::LoopbackServer::Answer(std::string(1024, 's')));
        return s;
    }();
    return *server;
}

// The process id in the directory name keeps simultaneous runs from writing to the same file.
// Within a run, every iteration reuses one path.
std::string Target() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("orv-bench-http-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir + "/big.bin";
}

// The flag is a plain bool read by reference, so it has to be set on this thread, from a callback
// that runs inside Step. A flag set during a step is seen only after that step's sleep, so each
// wait that steps at all includes at least 50 microseconds of sleeping.
void StepUntil(const bool& done) {
    auto& player = Engine();
    while (!done) {
        player.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void BM_Download(benchmark::State& state) {
    Engine();
    const std::string url = Server().Url("/big");
    for (auto _ : state) {
        bool done = false;
        auto task = std::make_shared<Orv::HttpDownloadTask>(url);
        // The callback captures this iteration's locals by reference, which holds because
        // StepUntil doesn't return before the flag is set. It sets the flag on failure too, or the
        // wait would never end.
        task->OnTaskFinishCallback = Orv::HttpDownloadTask::OnTaskFinish::FromFunction(
            [&](std::shared_ptr<Orv::HttpDownloadTask>, Orv::ErrorPtr e, std::shared_ptr<std::vector<uint8_t>>) {
                if (e) state.SkipWithError(e->Description().value_or("failed").c_str());
                done = true;
            });
        task->DownloadToFile(static_cast<int32_t>(state.range(0)), Target());
        StepUntil(done);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFile));
}
// Real time is used because much of a transfer is spent waiting or on other threads, which this
// thread's CPU time would not show.
BENCHMARK(BM_Download)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl expects the number of bytes taken, while fwrite returns items, hence the multiplication.
// A short write returns less than was offered, which makes libcurl abort the transfer and the
// benchmark report an error.
size_t ToFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

void BM_PlainCurlToFile(benchmark::State& state) {
    const std::string url = Server().Url("/big");
    const std::string path = Target() + ".plain";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // A new handle per iteration means a new connection each time, so connecting is part of
        // the measured transfer.
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
        if (curl_easy_perform(c) != CURLE_OK) state.SkipWithError("transfer failed");
        curl_easy_cleanup(c);
        // The order matters: fflush hands stdio's buffer to the kernel, and fsync can only push to
        // disk what the kernel already has.
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFile));
}
BENCHMARK(BM_PlainCurlToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DataTaskRoundTrip(benchmark::State& state) {
    Engine();
    auto request = std::make_shared<Orv::HttpRequest>(Server().Url("/small"));
    auto task = std::make_shared<Orv::HttpDataTask>();
    bool done = false;
    // The task, its callback and the flag are set up once and reused by every iteration, so only
    // the request itself is timed.
    task->OnTaskFinishCallback = Orv::HttpDataTask::OnDataTaskFinish::FromFunction(
        [&](std::shared_ptr<Orv::HttpDataTask>, std::optional<std::string> text, Orv::ErrorPtr e) {
            if (e || !text || text->size() != 1024) state.SkipWithError("request failed");
            done = true;
        });
    for (auto _ : state) {
        // Without this reset the flag would still be true from the previous iteration and
        // StepUntil would return at once.
        done = false;
        task->Start(request);
        StepUntil(done);
    }
}
BENCHMARK(BM_DataTaskRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// libcurl may deliver one body in several calls, so each piece is appended.
size_t ToString(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_PlainCurlKeptAlive(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    // One handle serves all iterations, which lets libcurl keep the connection open and reuse it
    // for the next GET.
    CURL* c = curl_easy_init();
    std::string body;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &ToString);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        // The write callback only appends, so without this the second response would bring the
        // size to 2,048 and fail the check.
        body.clear();
        if (curl_easy_perform(c) != CURLE_OK || body.size() != 1024) state.SkipWithError("request failed");
    }
    curl_easy_cleanup(c);
}
BENCHMARK(BM_PlainCurlKeptAlive)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
