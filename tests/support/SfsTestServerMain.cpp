// The loopback game server as a program, for the player's check: it unwraps each extension
// request's envelope (LZ4, AES under --key) and echoes the object inside as a gzip-flagged
// answer. Prints "port <n>" once it listens; runs until SIGTERM or SIGINT.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SfsTestServer.h"

int main(int argc, char** argv) {
    std::string key;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--key") == 0) key = argv[++i];
    // Blocked before any thread starts, so that only sigwait below takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    testsupport::SfsTestServer server;
    server.OnExtension([key](testsupport::SfsTestServer::Session& s, const std::string& cmd,
                             std::shared_ptr<sfs::SFSObject> params) {
        std::shared_ptr<sfs::SFSObject> inner = params;
        try {
            if (params && params->GetByteArray("compress")) inner = testsupport::UnwrapEnvelope(*params, key);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orv-sfs-test-server: %s: %s\n", cmd.c_str(), e.what());
            inner = sfs::SFSObject::NewInstance();
            inner->PutUtfString("error", e.what());
        }
        s.Send(testsupport::SfsTestServer::ExtensionReply(cmd, testsupport::GzipFlagged(*inner)));
    });
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
}
