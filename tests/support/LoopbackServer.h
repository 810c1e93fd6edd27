#pragma once
// An HTTP server on 127.0.0.1 (a free port) for one test, over cpp-httplib. Each path gets a
// route: an answer with a status and a body, a stall that holds the request until the server
// is released or goes, a drop that sends half of the announced body and closes the
// connection, a slow drip, an endless body, a redirect. Answers honour byte ranges (206 with
// Content-Range, 416 for a range past the end, If-Range against the route's ETag) unless the
// route ignores ranges. HEAD is answered from the GET route. POSTs are recorded with their
// headers, body and multipart sections. Unknown paths answer 404. Link PkgConfig::HTTPLIB.
//
//   testsupport::LoopbackServer server;
//   server.Set("/a.jpg", LoopbackServer::Answer(jpeg, 200, "image/jpeg"));
//   server.Set("/slow", LoopbackServer::Stall(body));
//   request(server.Url("/a.jpg"));
//
// The TLS twin (TlsLoopbackServer) serves the same routes over https with a certificate made
// for the test by its own authority (TlsLoopbackServer.h, TestCa.h).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    enum class Mode { Answer, Stall, StallGets, DropHalfway, Drip, Endless, NoLength, Redirect, Declared };
    struct Route {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        Mode mode = Mode::Answer;
        bool honourRanges = true;
        std::string etag;           // sent when set; If-Range compares with it
        int dripDelayMs = 0;        // Drip: pause before each piece
        std::size_t dripPiece = 1;  // Drip: bytes per piece
        std::string location;       // Redirect target
        int64_t declaredLength = 0;  // Declared: the length announced
    };
    static Route Answer(std::string body, int status = 200, std::string contentType = "application/octet-stream") {
        Route r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
    static Route Status(int status) { return Answer("", status); }
    static Route Stall(std::string body) { return With(Answer(std::move(body)), Mode::Stall); }
    // HEAD answered at once; every GET held like a stall until Release.
    static Route StallGets(std::string body) { return With(Answer(std::move(body)), Mode::StallGets); }
    // An answer announcing `length` bytes (any size, past 4 GiB too) of zeros, made as they
    // are read; meant for HEAD and the first bytes of a GET.
    static Route Declared(int64_t length) {
        Route r = With(Answer(""), Mode::Declared);
        r.declaredLength = length;
        return r;
    }
    static Route DropHalfway(std::string body) { return With(Answer(std::move(body)), Mode::DropHalfway); }
    // The whole body, answered 200 whatever range was asked for.
    static Route IgnoringRanges(std::string body) {
        Route r = Answer(std::move(body));
        r.honourRanges = false;
        return r;
    }
    static Route WithETag(std::string body, std::string etag) {
        Route r = Answer(std::move(body));
        r.etag = std::move(etag);
        return r;
    }
    // The body `piece` bytes at a time with `delayMs` before each.
    static Route Drip(std::string body, int delayMs, std::size_t piece = 1) {
        Route r = With(Answer(std::move(body)), Mode::Drip);
        r.dripDelayMs = delayMs;
        r.dripPiece = piece;
        return r;
    }
    // A body that never ends (no declared length).
    static Route Endless() { return With(Answer(""), Mode::Endless); }
    // The body without a declared length (chunked), also for HEAD.
    static Route NoLength(std::string body) { return With(Answer(std::move(body)), Mode::NoLength); }
    static Route Redirect(std::string location, int status = 302) {
        Route r = With(Answer("", status), Mode::Redirect);
        r.location = std::move(location);
        return r;
    }

    struct Recorded {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> params;  // the query
        httplib::Headers headers;
        std::string body;
        std::vector<std::pair<std::string, std::string>> sections;  // multipart parts, in order
        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? "" : it->second;
        }
    };

    LoopbackServer() : LoopbackServer(std::make_unique<httplib::Server>()) {}
    virtual ~LoopbackServer() {
        Release();
        m_stopping = true;
        m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Set(const std::string& path, Route route) {
        std::lock_guard<std::mutex> l(m_lock);
        m_routes[path] = std::move(route);
    }
    virtual std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Port() const { return m_port; }
    // Requests seen for the path (every method).
    int Hits(const std::string& path) const {
        std::lock_guard<std::mutex> l(m_lock);
        auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }
    // Every request seen for the path, in order of arrival.
    std::vector<Recorded> Requests(const std::string& path) const {
        std::lock_guard<std::mutex> l(m_lock);
        std::vector<Recorded> out;
        for (const auto& r : m_log)
            if (r.path == path) out.push_back(r);
        return out;
    }
    // Lets stalled requests go on (they then answer their route's status and body).
    void Release() {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }
    // Kept-alive connections (off by default: a kept connection holds the server's end for
    // its keep-alive time when the test ends).
    void SetKeepAlive(bool on) { m_keepAlive = on; }
    // Answers the translation service's two paths like the service: 200 with a JSON body for
    // the key `key`, 400 with a JSON error for any other.
    void ServeTranslation(std::string key) {
        std::lock_guard<std::mutex> l(m_lock);
        m_translateKey = std::move(key);
    }

protected:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server) : m_server(std::move(server)) {
        auto get = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        m_server->Get(R"(/.*)", get);
        m_server->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& reader) {
            std::string body;
            std::vector<std::pair<std::string, std::string>> sections;
            if (req.is_multipart_form_data()) {
                reader(
                    [&](const httplib::MultipartFormData& part) {
                        sections.emplace_back(part.name, "");
                        return true;
                    },
                    [&](const char* data, size_t n) {
                        if (!sections.empty()) sections.back().second.append(data, n);
                        return true;
                    });
            } else {
                reader([&](const char* data, size_t n) {
                    body.append(data, n);
                    return true;
                });
            }
            HandlePost(req, res, std::move(body), std::move(sections));
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("the loopback server could not bind");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // A stop before the accept loop runs would be lost and leave the loop running for ever.
        while (!m_server->is_running()) std::this_thread::yield();
    }

private:
    static Route With(Route r, Mode m) {
        r.mode = m;
        return r;
    }

    void Record(const httplib::Request& req, std::string body, std::vector<std::pair<std::string, std::string>> sections) {
        Recorded rec{req.method, req.path, {req.params.begin(), req.params.end()}, req.headers, std::move(body),
                     std::move(sections)};
        m_log.push_back(std::move(rec));
    }

    void HandlePost(const httplib::Request& req, httplib::Response& res, std::string body,
                    std::vector<std::pair<std::string, std::string>> sections) {
        if (!m_keepAlive) res.set_header("Connection", "close");
        std::unique_lock<std::mutex> l(m_lock);
        ++m_hits[req.path];
        Record(req, body, std::move(sections));
        if (!m_translateKey.empty() &&
            (req.path == "/language/translate/v2/detect" || req.path == "/language/translate/v2")) {
            if (req.get_param_value("key") != m_translateKey) {
                res.status = 400;
                res.set_content(R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key."}})",
                                "application/json; charset=UTF-8");
            } else if (req.path == "/language/translate/v2/detect") {
                res.set_content(R"({"data":{"detections":[[{"confidence":1,"isReliable":false,"language":"en"}]]}})",
                                "application/json; charset=UTF-8");
            } else {
                res.set_content(R"({"data":{"translations":[{"translatedText":"Hallo"}]}})",
                                "application/json; charset=UTF-8");
            }
            return;
        }
        auto it = m_routes.find(req.path);
        if (it == m_routes.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        Route route = it->second;
        if (route.mode == Mode::Stall) m_wake.wait(l, [this] { return m_released; });
        res.status = route.status;
        res.set_content(route.body, route.contentType);
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        // Ranges are answered here, by the route, not by the library.
        const_cast<httplib::Request&>(req).ranges.clear();
        if (!m_keepAlive) res.set_header("Connection", "close");
        Route route;
        {
            std::unique_lock<std::mutex> l(m_lock);
            ++m_hits[req.path];
            Record(req, "", {});
            auto it = m_routes.find(req.path);
            if (it == m_routes.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            route = it->second;
            if (route.mode == Mode::Stall || (route.mode == Mode::StallGets && req.method != "HEAD"))
                m_wake.wait(l, [this] { return m_released; });
        }
        res.status = route.status;
        if (!route.etag.empty()) res.set_header("ETag", route.etag);
        switch (route.mode) {
        case Mode::DropHalfway: {
            const std::string body = route.body;
            res.set_content_provider(body.size(), route.contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(body.data(), body.size() / 2);
                                         return false;  // ends the response: the connection closes
                                     });
            return;
        }
        case Mode::Drip: {
            std::string body;
            if (!Slice(req, route, res, body)) return;
            const int delay = route.dripDelayMs;
            const std::size_t piece = route.dripPiece;
            res.set_content_provider(body.size(), route.contentType,
                                     [this, body, delay, piece](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                                         if (m_stopping) return false;
                                         sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                                         return true;
                                     });
            return;
        }
        case Mode::Endless:
            res.set_chunked_content_provider(route.contentType, [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(8192, 'e');
                if (m_stopping) return false;
                return sink.write(chunk.data(), chunk.size());
            });
            return;
        case Mode::NoLength: {
            const std::string body = route.body;
            res.set_chunked_content_provider(route.contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body.size()) sink.write(body.data() + offset, body.size() - offset);
                else sink.done();
                return true;
            });
            return;
        }
        case Mode::Redirect:
            res.set_header("Location", route.location);
            return;
        case Mode::Declared:
            res.set_content_provider(static_cast<size_t>(route.declaredLength), route.contentType,
                                     [this](size_t, size_t length, httplib::DataSink& sink) {
                                         static const std::string zeros(8192, '\0');
                                         if (m_stopping) return false;
                                         return sink.write(zeros.data(), std::min(length, zeros.size()));
                                     });
            return;
        default: break;
        }
        std::string body;
        if (!Slice(req, route, res, body)) return;
        res.set_content(body, route.contentType);
    }

    // The part of the route's body the request's range asks for (206 with Content-Range), the
    // whole body when no range applies; false after a 416.
    static bool Slice(const httplib::Request& req, const Route& route, httplib::Response& res, std::string& out) {
        const std::string range = req.get_header_value("Range");
        const std::string ifRange = req.get_header_value("If-Range");
        const bool rangeApplies = route.honourRanges && route.status == 200 && !range.empty() &&
                                  (ifRange.empty() || ifRange == route.etag);
        if (!rangeApplies) {
            out = route.body;
            return true;
        }
        // "bytes=a-b" or "bytes=a-": one range only.
        const int64_t size = static_cast<int64_t>(route.body.size());
        int64_t first = -1, last = size - 1;
        if (range.rfind("bytes=", 0) == 0) {
            char* end = nullptr;
            first = std::strtoll(range.c_str() + 6, &end, 10);
            if (*end == '-' && end[1] != '\0') last = std::strtoll(end + 1, nullptr, 10);
        }
        if (first < 0 || first >= size || last < first) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return false;
        }
        if (last >= size) last = size - 1;
        res.status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
        out = route.body.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
        return true;
    }

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_hits;
    std::vector<Recorded> m_log;
    std::string m_translateKey;
    bool m_released = false;
    std::atomic<bool> m_keepAlive{false};
    std::atomic<bool> m_stopping{false};
};

// A port on 127.0.0.1 that accepts connections and never answers: a host that stalls.
class SilentPort {
public:
    SilentPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 64) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the silent port could not bind");
        m_port = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(m_fd); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int Port() const { return m_port; }
    std::string HostWithPort() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace testsupport
