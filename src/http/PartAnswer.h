#pragma once
// Whether an answer to a part's ranged GET holds exactly the bytes the part asked for.
#include <cstdint>
#include <string>

namespace Orv {

// A 206 whose Content-Range is `from`-`to` of `size`, or a 200 (of length `size` when
// declared) when the part asked for the whole file.
bool PartAnswerFits(long status, const std::string& contentRange, int64_t contentLength, int64_t from, int64_t to,
                    int64_t size);

}  // namespace Orv
