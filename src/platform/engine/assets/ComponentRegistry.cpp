/*
 * Keeps the table of component types, found by name or by C++ class, with the fields content may
 * set on each, and the helpers that read and check field values. Every access to the table goes
 * through one function, which registers the engine's own types on first use. Inheriting copies a
 * base's fields and remembers its address, so base types must be registered, with their fields,
 * before the types that build on them. For the same reason a replaced or forgotten type is set
 * aside and not destroyed. Errors in field values are gathered in a context that keeps the first
 * one.
 */
#include "ComponentRegistry.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "../GameObject.h"
#include "../Camera.h"
#include "../ParticleSystem.h"
#include "../Renderer.h"
#include "DataAssets.h"
#include "Sprite.h"
#include "../Transform.h"
#include "../ui/Canvas.h"
#include "../ui/CanvasGroup.h"
#include "../ui/EventSystem.h"
#include "../ui/Selectable.h"
#include "../physics/Physics.h"

namespace engine {

// ---- field values ---------------------------------------------------------------------

std::shared_ptr<Object> FieldContext::ResolveAsset(const nlohmann::json& ref, AssetTypeMask kinds) {
    if (!m_assets) {
        Fail("assets cannot be referenced here");
        return nullptr;
    }
    std::string error;
    auto asset = m_assets(ref, kinds, error);
    // The error text alone decides failure: a null asset with no text is passed on as a plain
    // null.
    if (!error.empty()) Fail(error);
    return asset;
}

std::shared_ptr<GameObject> FieldContext::ResolveObject(const std::string& id) {
    // A context without an object resolver fails the same way as an unknown id.
    auto go = m_objects ? m_objects(id) : nullptr;
    if (!go) Fail("no object with the id '" + id + "'");
    return go;
}

// Keeps only the first failure, with the path that was current at that moment; later calls change
// nothing. The result is false in both cases, so readers can return it directly.
bool FieldContext::Fail(const std::string& message) {
    if (m_failed) return false;
    m_failed = true;
    std::string path;
    // Segments are joined with points, except before an index: "items", "[2]" and "name" become
    // "items[2].name". Empty segments are skipped first, since front() needs at least one
    // character.
    for (const auto& segment : m_path) {
        if (segment.empty()) continue;
        if (!path.empty() && segment.front() != '[') path += '.';
        path += segment;
    }
    m_error = path.empty() ? message : path + ": " + message;
    return false;
}

namespace fieldjson {

// Accepts any JSON number that is a whole value within range; `out` is left alone on failure.
bool ToInt64(const nlohmann::json& j, int64_t& out) {
    // Must come before the integer test, because is_number_integer() is also true for unsigned
    // numbers. Tested the other way round, a value above the int64 maximum would wrap to a
    // negative one.
    if (j.is_number_unsigned()) {
        const uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(v);
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>();
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is an integer written with a point; 3.5 and 1e300 are not.
        const double d = j.get<double>();
        // The bounds lie just inside the int64 limits of about 9.22e18, so the cast below cannot
        // overflow. The few whole values between bound and limit are refused when written as
        // floats.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

// Takes the full unsigned range when the number is stored as unsigned. Anything else goes through
// ToInt64, so 5.0 gives 5, -1 is refused, and a float can reach 9.2e18 at most.
bool ToUInt64(const nlohmann::json& j, uint64_t& out) {
    if (j.is_number_unsigned()) {
        out = j.get<uint64_t>();
        return true;
    }
    int64_t v = 0;
    if (!ToInt64(j, v) || v < 0) return false;
    out = static_cast<uint64_t>(v);
    return true;
}

// `out` is written before the finite check, so it holds a usable value only when the result is
// true.
bool ToDouble(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// `out` needs room for `max` floats. On failure some of them may already be overwritten while
// `count` keeps its old value, so use neither unless the result is true.
bool ToFloats(const nlohmann::json& j, std::size_t min, std::size_t max, float* out, std::size_t& count) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
        double d = 0;
        // The range is checked while the value is still a double, because converting one beyond
        // the float range is undefined; 1e39 is refused here.
        if (!ToDouble(j[i], d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out[i] = static_cast<float>(d);
    }
    count = j.size();
    return true;
}

}  // namespace fieldjson

// ---- types ----------------------------------------------------------------------------

const ComponentType::Field* ComponentType::FindField(const std::string& name) const {
    // The pointer returned goes into the field vector, so it holds only until the next field is
    // added.
    for (const auto& f : m_fields)
        if (f.name == name) return &f;
    return nullptr;
}

// A replaced field keeps its place in the order. This is how a type overrides an inherited field:
// it registers the same name after Inherit.
void ComponentType::AddField(Field field) {
    for (auto& f : m_fields)
        if (f.name == field.name) {
            f = std::move(field);
            return;
        }
    m_fields.push_back(std::move(field));
}

// Copies the base's fields as they stand, so fields the base gains later do not arrive here. A
// name this type already has wins over the base's. Together with AddField this makes a type's own
// definition hold whether it comes before or after Inherit.
void ComponentType::AddBase(const ComponentType& base) {
    for (const auto& f : base.m_fields)
        if (!FindField(f.name)) m_fields.push_back(f);
    m_bases.push_back(&base);
    // The base's own bases are flattened into this list, which spares Is() from walking up a
    // chain.
    for (const ComponentType* b : base.m_bases) m_bases.push_back(b);
}

// Types are compared by address, not by name. After a base is registered again, types that
// inherited from the earlier one do not count as the new one until they are registered again too.
bool ComponentType::Is(const ComponentType& other) const {
    if (this == &other) return true;
    for (const ComponentType* b : m_bases)
        if (b == &other) return true;
    return false;
}

namespace {

struct Registry {
    // Owns the current types; being ordered, it also makes TypeNames() alphabetical.
    std::map<std::string, std::unique_ptr<ComponentType>> byName;
    // Points at types owned by `byName`, so an entry must go when its type is retired.
    std::unordered_map<std::type_index, ComponentType*> byType;
    // Replaced and forgotten types stay alive: types that inherited from them point at them.
    std::vector<std::unique_ptr<ComponentType>> retired;
    bool engineTypesAdded = false;
};

void RegisterEngineTypes();

// Since Add() also comes through here, the engine's types are in place before a caller's first
// registration. A caller that reuses an engine name therefore replaces that type, and is not
// overwritten later.
Registry& R() {
    // Never destroyed: copies still being released while the process ends read their types.
    static Registry* r = new Registry();
    if (!r->engineTypesAdded) {
        r->engineTypesAdded = true;  // set first: the registration below comes back here
        RegisterEngineTypes();
    }
    return *r;
}

void RegisterTransformFields(ComponentTypeBuilder<Transform>& t) {
    t.Property<Vector3>(
         "localPosition", [](const Transform& x) { return x.localPosition(); },
         [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); })
        .Property<Quaternion>(
            "localRotation", [](const Transform& x) { return x.localRotation(); },
            [](Transform& x, const Quaternion& v) { x.SetLocalRotation(v); })
        .Property<Vector3>(
            "localScale", [](const Transform& x) { return x.localScale(); },
            [](Transform& x, const Vector3& v) { x.SetLocalScale(v); })
        .Setter<Vector3>("localEulerAngles", [](Transform& x, const Vector3& v) {
            // Stores only the resulting rotation, so if both this and localRotation are set, the
            // later one stands.
            x.SetLocalRotation(Quaternion::Euler(v.x, v.y, v.z));
        });
}

void RegisterEngineTypes() {
    RegisterEnumNames<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                   {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                   {"WorldSpace", RenderMode::WorldSpace}});
    RegisterEnumNames<CanvasScaler::ScaleMode>({{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                                                {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
    RegisterEnumNames<CanvasScaler::ScreenMatchMode>(
        {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
         {"Expand", CanvasScaler::ScreenMatchMode::Expand},
         {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});

    // Transforms come with their objects, so they have no factory.
    auto transform = ComponentRegistry::Register<Transform>("Transform", nullptr);
    RegisterTransformFields(transform);
    // Must follow RegisterTransformFields, because Inherit takes the fields Transform has at this
    // moment. The anchored positions and offsets are setters, which are read from content but not
    // copied; a copy gets its layout from the anchors, pivot, sizeDelta and the inherited
    // transform fields.
    ComponentRegistry::Register<RectTransform>("RectTransform", nullptr)
        .Inherit<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Setter<Vector2>("anchoredPosition", [](RectTransform& t, const Vector2& v) { t.SetAnchoredPosition(v); })
        .Setter<Vector3>("anchoredPosition3D", [](RectTransform& t, const Vector3& v) { t.SetAnchoredPosition3D(v); })
        .Setter<Vector2>("offsetMin", [](RectTransform& t, const Vector2& v) { t.SetOffsetMin(v); })
        .Setter<Vector2>("offsetMax", [](RectTransform& t, const Vector2& v) { t.SetOffsetMax(v); });
    ComponentRegistry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("sortingLayerName", &Canvas::sortingLayerName)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("additionalShaderChannels", &Canvas::additionalShaderChannels);
    // Has no factory, so it cannot be created by name. It holds the fields shared by the three
    // renderers below and lets a search for "Renderer" find any of them, so it has to be
    // registered first.
    ComponentRegistry::Register<Renderer>("Renderer", nullptr)
        .Field("sortingLayerName", &Renderer::sortingLayerName)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("sharedMaterial", &Renderer::sharedMaterial);
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer").Inherit<Renderer>().Field("sprite", &SpriteRenderer::sprite);
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer").Inherit<Renderer>();
    ComponentRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer").Inherit<Renderer>();
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("playOnAwake", &ParticleSystem::playOnAwake);
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
    RegisterEnumNames<Camera::ClearFlags>({{"Skybox", Camera::ClearFlags::Skybox},
                                           {"SolidColor", Camera::ClearFlags::SolidColor},
                                           {"Depth", Camera::ClearFlags::Depth},
                                           {"Nothing", Camera::ClearFlags::Nothing}});
    // Unlike the plain members, `rect` goes through its getter and setter: reading starts from the
    // current rect, and SetRect runs only once the whole value has been read.
    ComponentRegistry::Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Property<Rect>(
            "rect", [](const Camera& c) { return c.rect(); }, [](Camera& c, const Rect& r) { c.SetRect(r); });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    ComponentRegistry::Register<EventSystem>("EventSystem")
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    // These register through the same table while it is still being filled, which works because
    // the flag in R() is already set. Coming last, they can find all the types above.
    ui::RegisterUiTypes();
    RegisterPhysicsTypes();
}

}  // namespace

ComponentType& ComponentRegistry::Add(const std::string& name, std::type_index type, ComponentType::Factory factory) {
    Registry& r = R();
    auto entry = std::make_unique<ComponentType>(name, type, std::move(factory));
    // Taken before the pointer moves into the map; the object itself stays where it is, so the
    // reference remains valid.
    ComponentType& ref = *entry;
    if (auto old = r.byName.find(name); old != r.byName.end()) {
        auto t = r.byType.find(old->second->type());
        // The class may have been registered under another name since, and that entry must
        // survive. If a class was registered as "A" and then as "B", replacing "A" with another
        // class leaves the lookup by class at "B".
        if (t != r.byType.end() && t->second == old->second.get()) r.byType.erase(t);
        r.retired.push_back(std::move(old->second));
        old->second = std::move(entry);
    } else {
        r.byName.emplace(name, std::move(entry));
    }
    // The latest registration of a class answers lookups by class, while earlier names for it can
    // still be found by name.
    r.byType[type] = &ref;
    return ref;
}

// The pointer stays valid after the type is replaced or unregistered, but it then describes the
// retired type, so look it up again to get the current one.
const ComponentType* ComponentRegistry::Find(const std::string& name) {
    Registry& r = R();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

// Matches the exact class only. An unregistered class derived from a registered one gives null,
// not its base's type.
const ComponentType* ComponentRegistry::Find(const std::type_index& type) {
    Registry& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (const auto& e : R().byName) out.push_back(e.first);
    return out;
}

// An engine type removed here does not come back by itself, since the engine's registration runs
// only once.
bool ComponentRegistry::Unregister(const std::string& name) {
    Registry& r = R();
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return false;
    auto t = r.byType.find(it->second->type());
    // As in Add(), the lookup by class is dropped only if it still leads to this entry.
    if (t != r.byType.end() && t->second == it->second.get()) r.byType.erase(t);
    // The type moves to the retired list before its map entry is erased, so pointers to it held by
    // derived types stay good.
    r.retired.push_back(std::move(it->second));
    r.byName.erase(it);
    return true;
}

// Returns the first live match in the object's component order, or null when the name is not
// registered. The name may be that of a base: "Renderer" finds a SpriteRenderer.
std::shared_ptr<Component> FindComponentByTypeName(const GameObject& go, const std::string& typeName) {
    const ComponentType* wanted = ComponentRegistry::Find(typeName);
    if (!wanted) return nullptr;
    for (const auto& c : go.components()) {
        if (c->IsDestroyed()) continue;
        const ComponentType* type = ComponentRegistry::TypeOf(*c);
        // Relies on the registered bases, not on C++ inheritance: a component is passed over if
        // its own class is not registered, or was registered without Inherit from the wanted type.
        if (type && type->Is(*wanted)) return c;
    }
    return nullptr;
}

}  // namespace engine
