/*
 * Calls host activity methods by name, looking up the current activity for each call.
 */
#include "HostActivity.h"

#include <stdexcept>

namespace Orv {

java::Value HostActivityCall::Call(const std::string& method, const std::vector<java::Value>& args) {
    auto activity = java::HostActivity::Current();
    if (!activity) throw std::runtime_error("the host activity is not available for " + method);
    return activity->CallMethod(method, args);
}

// Reads the integer field: 0 is false, while 1 or -1 is true.
bool HostActivityCall::CallBool(const std::string& method, const std::vector<java::Value>& args) {
    return Call(method, args).integer != 0;
}

}  // namespace Orv
