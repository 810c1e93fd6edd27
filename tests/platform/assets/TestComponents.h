/*
 * Gives the asset tests components whose state shows both what content set and what Awake saw.
 * RegisterTestTypes ties JSON names to members and must run before a document naming these types
 * is read. Loading then writes through those bindings, and Probe's Awake records the label and
 * position it finds, so a test can tell whether fields were filled first. LoudProbe adds a field
 * to the inherited ones, while Stranger stays out of the registration.
 */
#pragma once
// Component and record types with a field of every kind content can set, registered the way
// framework classes register theirs.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Sprite.h"

namespace assettest {

// A plain record, not a component: it lives by value in Probe::pairs and behind a pointer in
// Probe::single.
struct Pair {
    std::string name;
    std::shared_ptr<engine::Sprite> sprite;
};

enum class Mode { Off = 0, Slow = 1, Fast = 2 };

class Probe : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Probe"; }

    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float ratio = 0;
    std::string label;
    Mode mode = Mode::Off;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Color color;
    engine::Rect area;
    engine::Quaternion rot;
    std::vector<int> numbers;
    std::vector<Pair> pairs;
    // Null until content supplies a record.
    std::shared_ptr<Pair> single;
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::Texture2D> texture;
    std::shared_ptr<engine::GameObject> target;
    // This and target are owning pointers, so objects that refer to each other or to themselves
    // keep each other in memory after being destroyed.
    std::shared_ptr<Probe> peer;
    std::vector<std::shared_ptr<engine::GameObject>> targets;

    // Left unregistered like the two fields below, so content cannot set it and a copy starts
    // again from 0.
    int awakeCount = 0;
    std::string labelAtAwake;  // what Awake found: fields are set before anything wakes
    engine::Vector3 positionAtAwake;

protected:
    void Awake() override {
        ++awakeCount;
        labelAtAwake = label;
        positionAtAwake = transform()->localPosition();
    }
};

class LoudProbe : public Probe {
public:
    std::string GetTypeName() const override { return "LoudProbe"; }
    int volume = 0;
};

// A component the registry does not know.
class Stranger : public engine::Component {
public:
    std::string GetTypeName() const override { return "Stranger"; }
};

inline void RegisterTestTypes() {
    // The record and the enum names are defined ahead of Probe, whose "pairs", "single" and "mode"
    // fields depend on them.
    engine::RecordType<Pair>::Define("Pair").Field("name", &Pair::name).Field("sprite", &Pair::sprite);
    engine::RegisterEnumNames<Mode>({{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
    engine::ComponentRegistry::Register<Probe>("Probe")
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("small", &Probe::small)
        .Field("ratio", &Probe::ratio)
        .Field("label", &Probe::label)
        .Field("mode", &Probe::mode)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("color", &Probe::color)
        .Field("area", &Probe::area)
        .Field("rot", &Probe::rot)
        .Field("numbers", &Probe::numbers)
        .Field("pairs", &Probe::pairs)
        .Field("single", &Probe::single)
        .Field("sprite", &Probe::sprite)
        .Field("texture", &Probe::texture)
        .Field("target", &Probe::target)
        .Field("peer", &Probe::peer)
        .Field("targets", &Probe::targets);
    // Inherit brings in Probe's bindings, so "label" works on a LoudProbe without being listed
    // again.
    engine::ComponentRegistry::Register<LoudProbe>("LoudProbe").Inherit<Probe>().Field("volume", &LoudProbe::volume);
}

}  // namespace assettest
