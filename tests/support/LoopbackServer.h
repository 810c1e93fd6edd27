#pragma once
// An HTTP server on 127.0.0.1 (a free port) for one test, over cpp-httplib. Each path gets a
// route: an answer with a status and a body, a stall that holds the request until the server
// is released or goes, or a drop that sends half of the announced body and closes the
// connection. Unknown paths answer 404. Link PkgConfig::HTTPLIB.
//
//   testsupport::LoopbackServer server;
//   server.Set("/a.jpg", LoopbackServer::Answer(jpeg, 200, "image/jpeg"));
//   server.Set("/slow", LoopbackServer::Stall(body));
//   request(server.Url("/a.jpg"));
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackServer {
public:
    enum class Mode { Answer, Stall, DropHalfway };
    struct Route {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        Mode mode = Mode::Answer;
    };
    static Route Answer(std::string body, int status = 200, std::string contentType = "application/octet-stream") {
        return Route{status, std::move(body), std::move(contentType), Mode::Answer};
    }
    static Route Status(int status) { return Answer("", status); }
    static Route Stall(std::string body) { return Route{200, std::move(body), "application/octet-stream", Mode::Stall}; }
    static Route DropHalfway(std::string body) {
        return Route{200, std::move(body), "application/octet-stream", Mode::DropHalfway};
    }

    LoopbackServer() {
        m_server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("the loopback server could not bind");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before the accept loop runs would be lost and leave the loop running for ever.
        while (!m_server.is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        Release();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Set(const std::string& path, Route route) {
        std::lock_guard<std::mutex> l(m_lock);
        m_routes[path] = std::move(route);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Port() const { return m_port; }
    // Requests seen for the path.
    int Hits(const std::string& path) const {
        std::lock_guard<std::mutex> l(m_lock);
        auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }
    // Lets stalled requests go on (they then answer their route's status and body).
    void Release() {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Route route;
        {
            std::unique_lock<std::mutex> l(m_lock);
            ++m_hits[req.path];
            auto it = m_routes.find(req.path);
            if (it == m_routes.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            route = it->second;
            if (route.mode == Mode::Stall) m_wake.wait(l, [this] { return m_released; });
        }
        res.status = route.status;
        if (route.mode == Mode::DropHalfway) {
            const std::string body = route.body;
            res.set_content_provider(body.size(), route.contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(body.data(), body.size() / 2);
                                         return false;  // ends the response: the connection closes
                                     });
            return;
        }
        res.set_content(route.body, route.contentType);
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_hits;
    bool m_released = false;
};

}  // namespace testsupport
