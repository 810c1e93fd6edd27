#pragma once
// The bridge to the native core library: the framework's reverse-call handler is registered
// with the library at start-up.
namespace Orv {

class NativeBridge {
public:
    // Registers the reverse-call handler (once per call).
    static void Init();
    static int RegistrationCount();
};

}  // namespace Orv
