/*
 * Compares an answer's status, range and length with the part, so that bytes of another range or
 * of a file of another size are refused.
 */
#include "http/PartAnswer.h"

#include "engine/web/Transfer.h"

namespace Orv {

bool PartAnswerFits(long status, const std::string& contentRange, int64_t contentLength, int64_t from, int64_t to,
                    int64_t size) {
    if (status == 206) {
        int64_t first = 0, last = 0, total = 0;
        return engine::web::ParseContentRange(contentRange, first, last, total) && first == from && last == to &&
               total == size;
    }
    // A negative contentLength means no length was declared.
    if (status == 200 && from == 0 && to == size - 1) return contentLength < 0 || contentLength == size;
    return false;
}

}  // namespace Orv
