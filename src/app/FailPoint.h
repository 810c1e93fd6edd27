#pragma once
// Fail points for crash and failure tests: the environment variable ORV_FAIL_POINT names points
// and what happens when the code reaches them, "<point>=kill" (the process ends at once by
// SIGKILL, as a crash or a power cut would end it) or "<point>=fail" (FailPointError is thrown
// where the point stands), several joined by ','. Unset, every point is inert.
#include <stdexcept>
#include <string_view>

namespace Orv {

class FailPointError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace failpoint {
// Reads the variable at every call (the cost of one getenv when unset), so a test may set it
// before it runs the code under test. Callable from any thread.
void Hit(std::string_view point);
}  // namespace failpoint

}  // namespace Orv
