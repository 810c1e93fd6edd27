#pragma once
// Authored field values: how a value of each C++ type is read from its JSON form, copied from
// an object tree to a copy of that tree, and searched for the objects it refers to.
//
// JSON forms: bool; integers; numbers; texts; enums as integers or, where names are
// registered, as texts; Vector2 [x, y], Vector3 [x, y(, z)], Vector4 and Quaternion
// [x, y, z, w], Color [r, g, b(, a)], Rect [x, y, width, height]; lists as arrays; records
// (plain structs registered with RecordType) as objects; references as null,
// {"asset": name(, "bundle": bundle name)(, "kind": kind)} for an asset, or
// {"object": id(, "component": type name)} for an object of the same template or scene;
// animation curves as a list of keys, each [time, value] or [time, value, inTangent,
// outTangent].
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../AnimationCurve.h"
#include "../GameObject.h"
#include "../Math.h"
#include "AssetTypes.h"

namespace engine {

using ReferenceVisitor = std::function<void(const Object*)>;

// What a reader of field values needs: the assets and objects references name, and the first
// failure with the place of the value it concerns.
class FieldContext {
public:
    // Finds the asset a reference names among `kinds`; sets `error` and returns null when the
    // reference is bad. A reference into a bundle that is not loaded gives null without error.
    using AssetLookup =
        std::function<std::shared_ptr<Object>(const nlohmann::json& ref, AssetTypeMask kinds, std::string& error)>;
    // The object of the tree being read with this id, or null.
    using ObjectLookup = std::function<std::shared_ptr<GameObject>(const std::string& id)>;

    FieldContext(AssetLookup assets, ObjectLookup objects) : m_assets(std::move(assets)), m_objects(std::move(objects)) {}

    std::shared_ptr<Object> ResolveAsset(const nlohmann::json& ref, AssetTypeMask kinds);
    // Null, with a failure, for an id the tree does not hold.
    std::shared_ptr<GameObject> ResolveObject(const std::string& id);

    // Records the failure (the first one only) and returns false, so readers can
    // `return ctx.Fail(...)`.
    bool Fail(const std::string& message);
    bool failed() const { return m_failed; }
    // "spriteList[1].sprite: no asset 'x'".
    const std::string& error() const { return m_error; }

    // Names the value being read for failure texts while it lives.
    class Scope {
    public:
        Scope(FieldContext& ctx, std::string segment) : m_ctx(ctx) { m_ctx.m_path.push_back(std::move(segment)); }
        ~Scope() { m_ctx.m_path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldContext& m_ctx;
    };

private:
    AssetLookup m_assets;
    ObjectLookup m_objects;
    std::vector<std::string> m_path;
    std::string m_error;
    bool m_failed = false;
};

// Maps the objects of a tree being copied to their copies; anything outside the tree (assets,
// objects elsewhere in the scene) maps to itself.
class CloneContext {
public:
    void Add(const Object* original, std::shared_ptr<Object> copy) { m_map[original] = std::move(copy); }
    template <class T>
    std::shared_ptr<T> Map(const std::shared_ptr<T>& original) const {
        if (!original) return nullptr;
        auto it = m_map.find(original.get());
        if (it == m_map.end()) return original;
        return std::dynamic_pointer_cast<T>(it->second);
    }

private:
    std::unordered_map<const Object*, std::shared_ptr<Object>> m_map;
};

// The component of `go` registered under `typeName` (or of a type registered as derived from
// it), or null.
std::shared_ptr<Component> FindComponentByTypeName(const GameObject& go, const std::string& typeName);

namespace fieldjson {
// Numbers from JSON with range checks; false for another JSON type or a value out of range.
bool ToInt64(const nlohmann::json& j, int64_t& out);
bool ToUInt64(const nlohmann::json& j, uint64_t& out);
bool ToDouble(const nlohmann::json& j, double& out);
// An array of `min` to `max` finite numbers into `out`; the count read goes to `count`.
bool ToFloats(const nlohmann::json& j, std::size_t min, std::size_t max, float* out, std::size_t& count);
}  // namespace fieldjson

template <class R>
class RecordType;

// The primary codec serves records; every other supported type has its own below.
template <class V>
struct FieldCodec {
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V> && std::is_copy_assignable_v<V>,
                  "a field type must be a supported value type or a record registered with RecordType");
    static constexpr bool kHoldsReferences = true;
    static bool Read(const nlohmann::json& j, V& out, FieldContext& ctx);
    static void Copy(const V& from, V& to, const CloneContext& map);
    static void Visit(const V& v, const ReferenceVisitor& fn);
};

template <class V>
struct PlainCodec {
    static constexpr bool kHoldsReferences = false;
    static void Copy(const V& from, V& to, const CloneContext&) { to = from; }
    static void Visit(const V&, const ReferenceVisitor&) {}
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static bool Read(const nlohmann::json& j, bool& out, FieldContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false");
        out = j.get<bool>();
        return true;
    }
};

template <class V>
    requires(std::is_integral_v<V> && !std::is_same_v<V, bool>)
struct FieldCodec<V> : PlainCodec<V> {
    static bool Read(const nlohmann::json& j, V& out, FieldContext& ctx) {
        if constexpr (std::is_signed_v<V>) {
            int64_t v = 0;
            if (!fieldjson::ToInt64(j, v) || v < std::numeric_limits<V>::min() || v > std::numeric_limits<V>::max())
                return ctx.Fail("expected an integer from " + std::to_string(std::numeric_limits<V>::min()) + " to " +
                                std::to_string(std::numeric_limits<V>::max()));
            out = static_cast<V>(v);
        } else {
            uint64_t v = 0;
            if (!fieldjson::ToUInt64(j, v) || v > std::numeric_limits<V>::max())
                return ctx.Fail("expected an integer from 0 to " + std::to_string(std::numeric_limits<V>::max()));
            out = static_cast<V>(v);
        }
        return true;
    }
};

template <class V>
    requires std::is_floating_point_v<V>
struct FieldCodec<V> : PlainCodec<V> {
    static bool Read(const nlohmann::json& j, V& out, FieldContext& ctx) {
        double v = 0;
        if (!fieldjson::ToDouble(j, v)) return ctx.Fail("expected a number");
        out = static_cast<V>(v);
        return true;
    }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static bool Read(const nlohmann::json& j, std::string& out, FieldContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a text");
        out = j.get<std::string>();
        return true;
    }
};

// A text that may be null: content writes null for it, or a text.
template <>
struct FieldCodec<std::optional<std::string>> : PlainCodec<std::optional<std::string>> {
    static bool Read(const nlohmann::json& j, std::optional<std::string>& out, FieldContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected a text or null");
        out = j.get<std::string>();
        return true;
    }
};

// Names an enum's values may be written with in content.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> table;
        return table;
    }
};
template <class E>
void RegisterEnumNames(std::vector<std::pair<std::string, E>> names) {
    EnumNames<E>::Table() = std::move(names);
}

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCodec<E> {
    static bool Read(const nlohmann::json& j, E& out, FieldContext& ctx) {
        if (j.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::Table())
                if (name == j.get_ref<const std::string&>()) {
                    out = value;
                    return true;
                }
            return ctx.Fail("unknown value '" + j.get<std::string>() + "'");
        }
        using U = std::underlying_type_t<E>;
        U raw{};
        if (!FieldCodec<U>::Read(j, raw, ctx)) return false;
        out = static_cast<E>(raw);
        return true;
    }
};

template <>
struct FieldCodec<Vector2> : PlainCodec<Vector2> {
    static bool Read(const nlohmann::json& j, Vector2& out, FieldContext& ctx) {
        float v[2];
        std::size_t n = 0;
        if (!fieldjson::ToFloats(j, 2, 2, v, n)) return ctx.Fail("expected [x, y]");
        out = {v[0], v[1]};
        return true;
    }
};

template <>
struct FieldCodec<Vector3> : PlainCodec<Vector3> {
    static bool Read(const nlohmann::json& j, Vector3& out, FieldContext& ctx) {
        float v[3] = {0, 0, 0};
        std::size_t n = 0;
        if (!fieldjson::ToFloats(j, 2, 3, v, n)) return ctx.Fail("expected [x, y, z]");
        out = {v[0], v[1], v[2]};
        return true;
    }
};

// Values written as exactly four numbers [x, y, z, w].
template <class T>
struct FourFloatCodec : PlainCodec<T> {
    static bool Read(const nlohmann::json& j, T& out, FieldContext& ctx) {
        float v[4];
        std::size_t n = 0;
        if (!fieldjson::ToFloats(j, 4, 4, v, n)) return ctx.Fail("expected [x, y, z, w]");
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

template <>
struct FieldCodec<Vector4> : FourFloatCodec<Vector4> {};

template <>
struct FieldCodec<Quaternion> : FourFloatCodec<Quaternion> {};

template <>
struct FieldCodec<Color> : PlainCodec<Color> {
    static bool Read(const nlohmann::json& j, Color& out, FieldContext& ctx) {
        float v[4] = {0, 0, 0, 1};
        std::size_t n = 0;
        if (!fieldjson::ToFloats(j, 3, 4, v, n)) return ctx.Fail("expected [r, g, b, a]");
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

template <>
struct FieldCodec<Rect> : PlainCodec<Rect> {
    static bool Read(const nlohmann::json& j, Rect& out, FieldContext& ctx) {
        float v[4];
        std::size_t n = 0;
        if (!fieldjson::ToFloats(j, 4, 4, v, n)) return ctx.Fail("expected [x, y, width, height]");
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
};

template <>
struct FieldCodec<AnimationCurve> : PlainCodec<AnimationCurve> {
    static bool Read(const nlohmann::json& j, AnimationCurve& out, FieldContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list of keys [time, value(, inTangent, outTangent)]");
        std::vector<Keyframe> keys;
        keys.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            float v[4];
            std::size_t n = 0;
            if (!fieldjson::ToFloats(j[i], 2, 4, v, n) || n == 3)
                return ctx.Fail("expected [time, value] or [time, value, inTangent, outTangent]");
            keys.push_back(n == 4 ? Keyframe{v[0], v[1], v[2], v[3]} : Keyframe{v[0], v[1]});
        }
        out = AnimationCurve(std::move(keys));
        return true;
    }
};

// References to engine objects: assets by name, objects of the same tree by id.
template <class T>
bool ReadObjectReference(const nlohmann::json& j, std::shared_ptr<T>& out, FieldContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a reference or null");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "asset" && it.key() != "bundle" && it.key() != "kind" && it.key() != "object" &&
            it.key() != "component")
            return ctx.Fail("unknown key '" + it.key() + "' in a reference");
    constexpr bool kObjectTarget =
        std::is_same_v<T, Object> || std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>;
    const auto component = j.find("component");
    if (component != j.end() && !component->is_string()) return ctx.Fail("\"component\" must be a type name");
    std::shared_ptr<GameObject> go;
    if (auto id = j.find("object"); id != j.end()) {
        if (j.contains("asset")) return ctx.Fail("a reference names an asset or an object, not both");
        if constexpr (!kObjectTarget) {
            return ctx.Fail("this field refers to an asset, not to an object");
        } else {
            if (!id->is_string()) return ctx.Fail("\"object\" must be an id");
            go = ctx.ResolveObject(id->get<std::string>());
            if (!go) return false;
            if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, GameObject>) {
                if (component == j.end()) {
                    out = go;
                    return true;
                }
            }
        }
    } else if (j.contains("asset")) {
        constexpr AssetTypeMask kinds =
            std::is_base_of_v<Component, T> ? AssetTypeBit(AssetKind::Template) : AssetTypeOf<T>();
        if constexpr (kinds == 0) {
            return ctx.Fail("this field refers to an object, not to an asset");
        } else {
            auto asset = ctx.ResolveAsset(j, kinds);
            if (ctx.failed()) return false;
            if (!asset) {  // its bundle is not loaded
                out = nullptr;
                return true;
            }
            if constexpr (std::is_base_of_v<Component, T>) {
                go = std::dynamic_pointer_cast<GameObject>(asset);
            } else {
                out = std::dynamic_pointer_cast<T>(asset);
                if (!out) return ctx.Fail("the asset '" + asset->GetName() + "' is of another type");
                if (component == j.end()) return true;
                return ctx.Fail("\"component\" goes with a reference to an object or a template");
            }
        }
    } else {
        return ctx.Fail("a reference has \"asset\" or \"object\"");
    }
    if constexpr (kObjectTarget) {
        if (!go) return ctx.Fail("the reference names no object");
        std::shared_ptr<Component> c;
        if (component != j.end()) c = FindComponentByTypeName(*go, component->get<std::string>());
        else if constexpr (std::is_base_of_v<Component, T>) c = go->GetComponent<T>();
        auto typed = std::dynamic_pointer_cast<T>(c);
        if (!typed)
            return ctx.Fail("the object '" + go->GetName() + "' has no component " +
                            (component != j.end() ? "'" + component->get<std::string>() + "'" : "of this field's type"));
        out = typed;
        return true;
    }
    return false;
}

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static constexpr bool kIsObject = std::is_base_of_v<Object, T>;
    static constexpr bool kHoldsReferences = true;

    static bool Read(const nlohmann::json& j, std::shared_ptr<T>& out, FieldContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if constexpr (kIsObject) {
            return ReadObjectReference(j, out, ctx);
        } else {
            auto record = std::make_shared<T>();
            if (!FieldCodec<T>::Read(j, *record, ctx)) return false;
            out = std::move(record);
            return true;
        }
    }
    static void Copy(const std::shared_ptr<T>& from, std::shared_ptr<T>& to, const CloneContext& map) {
        if constexpr (kIsObject) {
            to = map.Map(from);
        } else if (!from) {
            to = nullptr;
        } else {
            auto record = std::make_shared<T>(*from);
            FieldCodec<T>::Copy(*from, *record, map);
            to = std::move(record);
        }
    }
    static void Visit(const std::shared_ptr<T>& v, const ReferenceVisitor& fn) {
        if (!v) return;
        if constexpr (kIsObject) fn(v.get());
        else FieldCodec<T>::Visit(*v, fn);
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static_assert(!std::is_same_v<V, bool>, "use a list of integers instead of std::vector<bool>");
    static constexpr bool kHoldsReferences = FieldCodec<V>::kHoldsReferences;

    static bool Read(const nlohmann::json& j, std::vector<V>& out, FieldContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list");
        std::vector<V> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            if (!FieldCodec<V>::Read(j[i], items[i], ctx)) return false;
        }
        out = std::move(items);
        return true;
    }
    static void Copy(const std::vector<V>& from, std::vector<V>& to, const CloneContext& map) {
        to = from;
        if constexpr (kHoldsReferences)
            for (std::size_t i = 0; i < from.size(); ++i) FieldCodec<V>::Copy(from[i], to[i], map);
    }
    static void Visit(const std::vector<V>& v, const ReferenceVisitor& fn) {
        if constexpr (kHoldsReferences)
            for (const auto& item : v) FieldCodec<V>::Visit(item, fn);
    }
};

// Dictionaries keyed by text, written as JSON objects.
template <class V>
struct FieldCodec<std::map<std::string, V>> {
    static constexpr bool kHoldsReferences = FieldCodec<V>::kHoldsReferences;

    static bool Read(const nlohmann::json& j, std::map<std::string, V>& out, FieldContext& ctx) {
        if (!j.is_object()) return ctx.Fail("expected an object");
        std::map<std::string, V> items;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldContext::Scope scope(ctx, it.key());
            if (!FieldCodec<V>::Read(it.value(), items[it.key()], ctx)) return false;
        }
        out = std::move(items);
        return true;
    }
    static void Copy(const std::map<std::string, V>& from, std::map<std::string, V>& to, const CloneContext& map) {
        to = from;
        if constexpr (kHoldsReferences)
            for (const auto& [key, value] : from) FieldCodec<V>::Copy(value, to[key], map);
    }
    static void Visit(const std::map<std::string, V>& v, const ReferenceVisitor& fn) {
        if constexpr (kHoldsReferences)
            for (const auto& item : v) FieldCodec<V>::Visit(item.second, fn);
    }
};

// A plain struct whose fields content may set, for lists of authored pairs and the like:
//   RecordType<SpritesInfo>::Define("SpritesInfo").Field("name", &SpritesInfo::name)
//                                                  .Field("sprite", &SpritesInfo::sprite);
template <class R>
class RecordType {
public:
    static RecordType& Define(const std::string& name) {
        RecordType& r = Storage();
        r.m_name = name;
        r.m_fields.clear();
        r.m_defined = true;
        return r;
    }
    static const RecordType* Find() {
        const RecordType& r = Storage();
        return r.m_defined ? &r : nullptr;
    }

    template <class V, class C>
    RecordType& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, R>);
        Entry e;
        e.name = name;
        e.read = [member](const nlohmann::json& j, R& r, FieldContext& ctx) {
            return FieldCodec<V>::Read(j, static_cast<C&>(r).*member, ctx);
        };
        if constexpr (FieldCodec<V>::kHoldsReferences) {
            e.copy = [member](const R& from, R& to, const CloneContext& map) {
                FieldCodec<V>::Copy(static_cast<const C&>(from).*member, static_cast<C&>(to).*member, map);
            };
            e.visit = [member](const R& r, const ReferenceVisitor& fn) {
                FieldCodec<V>::Visit(static_cast<const C&>(r).*member, fn);
            };
        }
        m_fields.push_back(std::move(e));
        return *this;
    }

    const std::string& name() const { return m_name; }

    bool Read(const nlohmann::json& j, R& out, FieldContext& ctx) const {
        if (!j.is_object()) return ctx.Fail("expected an object of the fields of '" + m_name + "'");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const Entry* e = FindEntry(it.key());
            if (!e) return ctx.Fail("unknown field '" + it.key() + "' of '" + m_name + "'");
            FieldContext::Scope scope(ctx, it.key());
            if (!e->read(it.value(), out, ctx)) return false;
        }
        return true;
    }
    // `to` already holds a plain copy of `from`; references are mapped into the copied tree.
    void Copy(const R& from, R& to, const CloneContext& map) const {
        for (const auto& e : m_fields)
            if (e.copy) e.copy(from, to, map);
    }
    void Visit(const R& r, const ReferenceVisitor& fn) const {
        for (const auto& e : m_fields)
            if (e.visit) e.visit(r, fn);
    }

private:
    struct Entry {
        std::string name;
        std::function<bool(const nlohmann::json&, R&, FieldContext&)> read;
        std::function<void(const R&, R&, const CloneContext&)> copy;
        std::function<void(const R&, const ReferenceVisitor&)> visit;
    };
    const Entry* FindEntry(const std::string& name) const {
        for (const auto& e : m_fields)
            if (e.name == name) return &e;
        return nullptr;
    }
    static RecordType& Storage() {
        static RecordType r;
        return r;
    }

    std::string m_name;
    std::vector<Entry> m_fields;
    bool m_defined = false;
};

template <class V>
bool FieldCodec<V>::Read(const nlohmann::json& j, V& out, FieldContext& ctx) {
    const RecordType<V>* type = RecordType<V>::Find();
    if (!type) return ctx.Fail("the field's value type is not registered as a record");
    return type->Read(j, out, ctx);
}

template <class V>
void FieldCodec<V>::Copy(const V& from, V& to, const CloneContext& map) {
    to = from;
    if (const RecordType<V>* type = RecordType<V>::Find()) type->Copy(from, to, map);
}

template <class V>
void FieldCodec<V>::Visit(const V& v, const ReferenceVisitor& fn) {
    if (const RecordType<V>* type = RecordType<V>::Find()) type->Visit(v, fn);
}

}  // namespace engine
