/*
 * Keeps one process-wide reachability value, which one function stores and another reads, and
 * converts its states to and from short names. Nothing here probes the network: readers see the
 * last value stored.
 */
#include "NetworkState.h"

#include <atomic>

namespace network {

namespace {
// Reports a local network until the first store. Being atomic, it can be read and set from
// different threads without a lock.
std::atomic<NetworkReachability> g_reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
}  // namespace

NetworkReachability NetworkState::internetReachability() { return g_reachability.load(std::memory_order_acquire); }

void NetworkState::SetInternetReachability(NetworkReachability state) {
    g_reachability.store(state, std::memory_order_release);
}

// Accepts exactly the names NetworkReachabilityName gives, so ToString's longer spellings do not
// parse. On failure, out is left untouched.
bool ParseNetworkReachability(const std::string& name, NetworkReachability& out) {
    // A new state must be added here too, or its name will not parse.
    static constexpr NetworkReachability kAll[] = {NetworkReachability::NotReachable,
                                                   NetworkReachability::ReachableViaCarrierDataNetwork,
                                                   NetworkReachability::ReachableViaLocalAreaNetwork};
    for (NetworkReachability state : kAll) {
        if (name == NetworkReachabilityName(state)) {
            out = state;
            return true;
        }
    }
    return false;
}

const char* NetworkReachabilityName(NetworkReachability state) {
    switch (state) {
        case NetworkReachability::NotReachable: return "none";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
    }
    return "unknown";
}

const char* ToString(NetworkReachability state) {
    switch (state) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "unknown";
}

}  // namespace network
