/*
 * Walks the comma-separated items of the variable and acts on those whose name equals the point
 * exactly. For "a=fail,b=kill", Hit("b") skips the first item and kills the process at the second.
 */
#include "app/FailPoint.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace Orv::failpoint {

void Hit(std::string_view point) {
    const char* env = std::getenv("ORV_FAIL_POINT");
    if (!env || !*env) return;
    std::string_view rest(env);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t eq = item.find('=');
        // Items without "=" are passed over, and an unknown action falls through to the next item,
        // so a later one for the same point can still act.
        if (eq == std::string_view::npos || item.substr(0, eq) != point) continue;
        const std::string_view action = item.substr(eq + 1);
        if (action == "kill") {
            ::kill(::getpid(), SIGKILL);
            ::pause();  // SIGKILL cannot be caught; nothing runs past this
        }
        if (action == "fail") throw FailPointError("fail point " + std::string(point));
    }
}

}  // namespace Orv::failpoint
