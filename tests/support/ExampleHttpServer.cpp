// The example's HTTP server for the player check: a file to download in parts, a text for the
// data request, the translation service's paths (key "example-translate-key"), the silent
// update's archive for the example's version ("/silent/1.0.0.zip"), and a port that never answers. Writes "<base address> <silent host:port>" to the file named by its argument,
// then serves until it is killed or 120 s have passed.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "ZipFixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORTS_FILE\n", argv[0]);
        return 2;
    }
    testsupport::LoopbackServer server;
    testsupport::SilentPort silent;
    std::string pack(100000, '\0');
    for (std::size_t i = 0; i < pack.size(); ++i) pack[i] = static_cast<char>('a' + i % 26);
    server.Set("/pack.bin", testsupport::LoopbackServer::WithETag(pack, "\"pack-1\""));
    server.Set("/hello.txt", testsupport::LoopbackServer::Answer("hello from the fallback host", 200, "text/plain"));
    server.Set("/silent/1.0.0.zip", testsupport::LoopbackServer::Answer(testsupport::RawZip(
                                        {{"Data/", ""}, {"Data/silent.txt", "Hello from the silent update."}})));
    server.ServeTranslation("example-translate-key");
    {
        const std::string tmp = std::string(argv[1]) + ".part";
        std::ofstream(tmp) << server.Url("") << " " << silent.HostWithPort() << "\n";
        std::rename(tmp.c_str(), argv[1]);
    }
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
}
