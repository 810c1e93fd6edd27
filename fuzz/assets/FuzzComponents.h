/*
 * Gives the asset fuzzers a component whose fields cover plain values, engine structs, lists,
 * nested records and references, and registers each under the name that input data uses. A fuzzer
 * calls the registration once, before it reads its first input; after that, templates can create
 * the component and fill it. When the component wakes it uses some of the loaded values, so bad
 * content shows up there and not just in reading.
 */
#pragma once
// Component and record types with a field of every kind, so fuzzed templates reach every codec.
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Sprite.h"

namespace fuzzassets {

// Used both as a list element and through a pointer in Everything, so one record type is read in
// both forms.
struct Entry {
    std::string name;
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::GameObject> object;
};

enum class Level { Low = 0, High = 1 };

class Everything : public engine::Behaviour {
public:
    bool flag = false;
    int number = 0;
    uint8_t byte = 0;
    double real = 0;
    std::string text;
    Level level = Level::Low;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion q;
    engine::Color color;
    engine::Rect rect;
    std::vector<int> numbers;
    std::vector<Entry> entries;
    std::shared_ptr<Entry> single;
    std::shared_ptr<engine::Object> any;
    std::shared_ptr<engine::Texture2D> texture;
    std::shared_ptr<engine::GameObject> object;
    // Can point to the component itself or form a ring with others. Reference counts alone never
    // free such a ring, so whoever discards a tree must also release its references.
    std::shared_ptr<Everything> peer;
    std::vector<std::shared_ptr<engine::Component>> components;
    engine::AnimationCurve curve;
    // Unlike curve, this may be null, and Awake has to check it.
    std::shared_ptr<engine::AnimationCurve> maybeCurve;

protected:
    // Reads what content set, as framework components do when they wake.
    void Awake() override {
        // Adds at most 8 bytes, so two peers that name each other cannot grow without bound.
        // substr from 0 also accepts a shorter or empty text. What is read depends on wake order,
        // as the peer may have extended its own text already.
        if (peer && peer.get() != this) text += peer->text.substr(0, 8);
        real += curve.Evaluate(static_cast<float>(real)) + (maybeCurve ? maybeCurve->Evaluate(0.5f) : 0.0f);
    }
};

inline void RegisterFuzzTypes() {
    using engine::ComponentRegistry;
    // Entry and Level are registered ahead of Everything, which has fields of both types.
    engine::RecordType<Entry>::Define("Entry")
        .Field("name", &Entry::name)
        .Field("sprite", &Entry::sprite)
        .Field("object", &Entry::object);
    engine::RegisterEnumNames<Level>({{"Low", Level::Low}, {"High", Level::High}});
    ComponentRegistry::Register<Everything>("Everything")
        .Field("flag", &Everything::flag)
        .Field("number", &Everything::number)
        .Field("byte", &Everything::byte)
        .Field("real", &Everything::real)
        .Field("text", &Everything::text)
        .Field("level", &Everything::level)
        .Field("v2", &Everything::v2)
        .Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4)
        .Field("q", &Everything::q)
        .Field("color", &Everything::color)
        .Field("rect", &Everything::rect)
        .Field("numbers", &Everything::numbers)
        .Field("entries", &Everything::entries)
        .Field("single", &Everything::single)
        .Field("any", &Everything::any)
        .Field("texture", &Everything::texture)
        .Field("object", &Everything::object)
        .Field("peer", &Everything::peer)
        .Field("components", &Everything::components)
        .Field("curve", &Everything::curve)
        .Field("maybeCurve", &Everything::maybeCurve);
}

}  // namespace fuzzassets
