#pragma once
// The device's network reachability as the engine reports it. Headless, so the reading is
// whatever the player (from its options) or a test last set; any thread may read or set it.
#include <string>

namespace network {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class NetworkState {
public:
    // The current reading; a local area network until something sets it.
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability state);
};

// "none", "carrier" or "lan" (as a player option names the states); false for anything else,
// leaving `out` as it was.
bool ParseNetworkReachability(const std::string& name, NetworkReachability& out);
const char* NetworkReachabilityName(NetworkReachability state);
// The state's own name: "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
const char* ToString(NetworkReachability state);

}  // namespace network
