// Input: lines "<status>", "<Content-Range value>", "<address>", "<candidates>", "<param>"...
// The range check accepts only what its contract says; addresses and candidate moves never
// crash, keep the scheme and what follows the authority, and replace only the authority.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "http/HttpRequest.h"
#include "http/HttpURL.h"
#include "http/PartAnswer.h"
#include "engine/web/Transfer.h"

namespace {

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') out.emplace_back();
        else out.back().push_back(static_cast<char>(data[i]));
    }
    while (out.size() < 5) out.emplace_back();
    return out;
}

std::string Rest(const std::string& url) {
    std::size_t b = 0, e = 0;
    bool https = false;
    return Orv::HttpURL::Authority(url, b, e, https) ? url.substr(0, b) + "|" + url.substr(e) : url;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto lines = Lines(data, size);
    const long status = std::strtol(lines[0].c_str(), nullptr, 10);
    int64_t first = 0, last = 0, total = 0;
    const bool parsed = engine::web::ParseContentRange(lines[1], first, last, total);
    if (parsed && !(0 <= first && first <= last && last < total)) std::abort();
    if (parsed && Orv::PartAnswerFits(206, lines[1], -1, first, last, total) != true) std::abort();
    if (parsed && Orv::PartAnswerFits(206, lines[1], -1, first, last + 1, total)) std::abort();
    if (Orv::PartAnswerFits(status, lines[1], -1, 5, 9, 10) && status != 206) std::abort();

    auto request = std::make_shared<Orv::HttpRequest>(lines[2]);
    request->SetCandidateHosts(lines[3]);
    for (std::size_t i = 4; i < lines.size(); ++i) {
        try {
            request->AddParam(lines[i], "v");
        } catch (const std::invalid_argument&) {
        }
    }
    const std::string final = request->GetFinalURL()->Url.value_or("");
    // Entries that hold a delimiter of the address cannot keep its shape; others must.
    const bool plainEntries = lines[3].find_first_of("/?") == std::string::npos;
    for (int i = 0; i < 8; ++i) {
        request->MoveNextCandidateHost();
        auto c = request->CurCandidateURL();
        if (!c || !plainEntries) continue;
        if (Rest(*c->Url) != Rest(final)) std::abort();
        if (c->HostWithPort->find('/') != std::string::npos && lines[3].find('/') == std::string::npos) std::abort();
    }
    return 0;
}
