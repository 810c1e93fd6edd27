#pragma once
// A scene component with no behaviour, kept so that scenes naming it still load.
#include <string>

#include "engine/Component.h"

namespace Orv {

class TestCompression : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TestCompression"; }
    void Start() override {}
    void Update() override {}

    // Makes the type known to content by its name; once per process.
    static void RegisterComponentType();
};

}  // namespace Orv
