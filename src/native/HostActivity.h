#pragma once
// Instance methods of the host activity, called by name with typed Java arguments.
#include <string>
#include <vector>

#include "java/JavaHost.h"

namespace Orv {

class HostActivityCall {
public:
    // Throws std::runtime_error when there is no host activity, and the Java exception when the
    // method does not exist or throws.
    static java::Value Call(const std::string& method, const std::vector<java::Value>& args = {});
    static bool CallBool(const std::string& method, const std::vector<java::Value>& args = {});
};

}  // namespace Orv
