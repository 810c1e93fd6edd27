#include "TestCompression.h"

#include "engine/assets/ComponentRegistry.h"

namespace Orv {

void TestCompression::RegisterComponentType() {
    static const bool registered = [] {
        engine::ComponentRegistry::Register<TestCompression>("TestCompression");
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
