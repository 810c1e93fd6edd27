#pragma once
// The loopback server's twin over https: the same routes, served with a certificate for
// 127.0.0.1 that an authority made for this server alone signs (TestCa.h). A client trusts it
// only when told CaFile(). Link PkgConfig::HTTPLIB and OpenSSL::Crypto.
#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "TempDir.h"
#include "TestCa.h"

namespace testsupport {

namespace detail {
// Made before the server, which reads the certificate files as it starts.
struct TlsMaterial {
    TempDir folder;
    TestCa ca{folder.str()};
};
}  // namespace detail

class TlsLoopbackServer : private detail::TlsMaterial, public LoopbackServer {
public:
    TlsLoopbackServer()
        : LoopbackServer(std::make_unique<httplib::SSLServer>(ca.CertFile().c_str(), ca.KeyFile().c_str())) {}

    std::string Url(const std::string& path) const override {
        return "https://127.0.0.1:" + std::to_string(Port()) + path;
    }
    // The authority's certificate: the file a client must trust to reach this server.
    const std::string& CaFile() const { return ca.CaFile(); }
};

}  // namespace testsupport
