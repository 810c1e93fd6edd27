#pragma once
// Turns script functions into typed callbacks. Each script runtime fills its type table at start.
namespace Orv {

class DelegateFactory {
public:
    // Registers the callback types with the runtime's bridge; called once per runtime start.
    static void Init();
};

}  // namespace Orv
