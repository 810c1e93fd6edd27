#pragma once
// A web request a routine can wait on: `co_yield Yield::Operation(request)`. The transfer
// (http, https or file addresses) runs on the HTTP layer's transfer thread, so a wait holds no
// worker; its result is handed to the main thread and the request completes there, never
// earlier than the frame after the one it was sent in. Results are read on the main thread
// once isDone() is true. Engine defaults: the connect time-out, the stall limit and the body
// cap of the HTTP layer's settings (a larger body is a connection error).
//
// A GET of an address without a scheme reads a local file at once: "<archive>!/<entry>" an
// entry of a zip archive such as the installed package ("<package>!/assets/a.gif"), anything
// else a path. A missing file or entry is a connection error naming it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Routine.h"

namespace engine {

// One name/value part of a multipart form.
struct MultipartFormSection {
    std::string name;
    std::string value;
};

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
public:
    // A GET of `url`, not yet sent.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of a multipart form whose parts go in the given order, not yet sent.
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<MultipartFormSection> form);
    explicit WebRequest(std::string url);
    ~WebRequest() override;

    // Seconds the whole transfer may take; 0 (the default) sets no limit. Read when sent.
    int timeout = 0;

    // Starts the transfer and returns this request, to wait on. Only the first call sends.
    std::shared_ptr<WebRequest> SendWebRequest();
    // Ends the transfer: the request completes at once with the error "Request aborted" and no
    // bytes; the worker stops at its next read. Nothing happens once the request is done.
    void Abort();

    const std::string& url() const { return m_url; }
    const std::string& method() const { return m_method; }
    float progress() const override;
    // Bytes received so far; may be read while the transfer runs.
    uint64_t downloadedBytes() const;

    // After completion: the failure ("" on success): the transfer library's text for a failed
    // transfer, the status code and reason ("404 Not Found") for an HTTP status of 400 or more.
    const std::string& error() const { return m_error; }
    bool isNetworkError() const { return m_networkError; }
    bool isHttpError() const { return m_httpError; }
    // The HTTP status of the last response (0 for file addresses and failed connections).
    long responseCode() const { return m_responseCode; }
    // The body as received (also for an HTTP error status).
    const std::vector<uint8_t>& data() const { return m_data; }
    // The body as UTF-8 text; malformed sequences read as U+FFFD.
    std::string text() const;

    struct Transfer;  // what the worker fills in

private:
    static void Deliver(const std::weak_ptr<WebRequest>& weak, const std::shared_ptr<Transfer>& t);
    void Finish(Transfer& result);

    const std::string m_url;
    std::string m_method = "GET";
    std::vector<MultipartFormSection> m_form;
    bool m_sent = false;
    std::shared_ptr<Transfer> m_transfer;
    std::string m_error;
    bool m_networkError = false;
    bool m_httpError = false;
    long m_responseCode = 0;
    std::vector<uint8_t> m_data;
};

}  // namespace engine
