#pragma once
// Component types by name: a factory and the fields content may set, so that templates and
// scenes from content can be built, and so that copies of object trees carry their field values.
//
// One line registers a type and its fields:
//   engine::ComponentRegistry::Register<SpritesContainer>("SpritesContainer")
//       .Field("spriteList", &SpritesContainer::spriteList);
// Types without a public default constructor pass a factory. A derived type takes its base's
// fields with Inherit<Base>(); behaviours get the field "enabled" by themselves. The engine's
// own types (Transform, RectTransform, Canvas, CanvasScaler) are registered before the first
// use. Only registered fields are read from content and copied by Instantiate.
//
// Main thread only.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "../Component.h"
#include "../Debug.h"
#include "FieldCodec.h"

namespace engine {

class ComponentType {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    struct Field {
        std::string name;
        std::function<bool(Component&, const nlohmann::json&, FieldContext&)> read;
        std::function<void(const Component& from, Component& to, const CloneContext&)> copy;  // empty: not copied
        std::function<void(const Component&, const ReferenceVisitor&)> visit;  // empty: holds no references
        std::function<void(Component&)> clear;  // drops the references the field holds; empty with visit
    };

    ComponentType(std::string name, std::type_index type, Factory factory)
        : m_name(std::move(name)), m_type(type), m_factory(std::move(factory)) {}

    const std::string& name() const { return m_name; }
    std::type_index type() const { return m_type; }
    // Null for types made only by the engine itself (transforms).
    std::shared_ptr<Component> Create() const { return m_factory ? m_factory() : nullptr; }
    bool canCreate() const { return static_cast<bool>(m_factory); }
    const Field* FindField(const std::string& name) const;
    const std::vector<Field>& fields() const { return m_fields; }
    // The registered types this one inherited fields from, nearest first.
    const std::vector<const ComponentType*>& bases() const { return m_bases; }
    bool Is(const ComponentType& other) const;

    // A later field of the same name replaces the earlier one.
    void AddField(Field field);
    void AddBase(const ComponentType& base);

private:
    std::string m_name;
    std::type_index m_type;
    Factory m_factory;
    std::vector<Field> m_fields;
    std::vector<const ComponentType*> m_bases;
};

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : m_type(type) {}

    // A data member read from content and copied as it is (references mapped into the copy).
    template <class V, class C>
    ComponentTypeBuilder& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        ComponentType::Field f;
        f.name = name;
        f.read = [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            return FieldCodec<V>::Read(j, static_cast<C&>(c).*member, ctx);
        };
        f.copy = [member](const Component& from, Component& to, const CloneContext& map) {
            FieldCodec<V>::Copy(static_cast<const C&>(from).*member, static_cast<C&>(to).*member, map);
        };
        if constexpr (FieldCodec<V>::kHoldsReferences) {
            f.visit = [member](const Component& c, const ReferenceVisitor& fn) {
                FieldCodec<V>::Visit(static_cast<const C&>(c).*member, fn);
            };
            f.clear = [member](Component& c) { static_cast<C&>(c).*member = V{}; };
        }
        m_type.AddField(std::move(f));
        return *this;
    }

    // A value reached through a getter and a setter: get(const T&) -> V, set(T&, const V&).
    template <class V, class Get, class Set>
    ComponentTypeBuilder& Property(const std::string& name, Get get, Set set) {
        ComponentType::Field f;
        f.name = name;
        f.read = [get, set](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            V v = get(static_cast<const T&>(c));
            if (!FieldCodec<V>::Read(j, v, ctx)) return false;
            set(static_cast<T&>(c), v);
            return true;
        };
        f.copy = [get, set](const Component& from, Component& to, const CloneContext& map) {
            const V v = get(static_cast<const T&>(from));
            V copy = v;
            FieldCodec<V>::Copy(v, copy, map);
            set(static_cast<T&>(to), copy);
        };
        if constexpr (FieldCodec<V>::kHoldsReferences) {
            f.visit = [get](const Component& c, const ReferenceVisitor& fn) {
                FieldCodec<V>::Visit(get(static_cast<const T&>(c)), fn);
            };
            f.clear = [set](Component& c) { set(static_cast<T&>(c), V{}); };
        }
        m_type.AddField(std::move(f));
        return *this;
    }

    // A value content may set that is not copied (another view of copied fields, such as
    // Euler angles beside the rotation): set(T&, const V&).
    template <class V, class Set>
    ComponentTypeBuilder& Setter(const std::string& name, Set set) {
        ComponentType::Field f;
        f.name = name;
        f.read = [set](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            V v{};
            if (!FieldCodec<V>::Read(j, v, ctx)) return false;
            set(static_cast<T&>(c), v);
            return true;
        };
        m_type.AddField(std::move(f));
        return *this;
    }

    // Takes the fields of the registered base type B as they are now.
    template <class B>
    ComponentTypeBuilder& Inherit();

    ComponentType& type() { return m_type; }

private:
    ComponentType& m_type;
};

class ComponentRegistry {
public:
    template <class T>
    static ComponentTypeBuilder<T> Register(const std::string& name) {
        static_assert(std::is_default_constructible_v<T>,
                      "a component type without a public default constructor needs a factory");
        return Register<T>(name, [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); });
    }

    // Registering a name again replaces the earlier type of that name.
    template <class T>
    static ComponentTypeBuilder<T> Register(const std::string& name, ComponentType::Factory factory) {
        static_assert(std::is_base_of_v<Component, T>);
        ComponentTypeBuilder<T> builder(Add(name, typeid(T), std::move(factory)));
        if constexpr (std::is_base_of_v<Behaviour, T>)
            builder.template Property<bool>(
                "enabled", [](const T& b) { return b.enabled(); }, [](T& b, const bool& v) { b.SetEnabled(v); });
        return builder;
    }

    static const ComponentType* Find(const std::string& name);
    static const ComponentType* Find(const std::type_index& type);
    // The registered type of the component's own class, or null.
    static const ComponentType* TypeOf(const Component& component) { return Find(std::type_index(typeid(component))); }
    static std::vector<std::string> TypeNames();
    // Forgets a type (tests).
    static bool Unregister(const std::string& name);

private:
    static ComponentType& Add(const std::string& name, std::type_index type, ComponentType::Factory factory);
};

template <class T>
template <class B>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Inherit() {
    static_assert(std::is_base_of_v<B, T> && std::is_base_of_v<Component, B>);
    if (const ComponentType* base = ComponentRegistry::Find(std::type_index(typeid(B)))) m_type.AddBase(*base);
    else Debug::LogError("ComponentRegistry: '" + m_type.name() + "' inherits from a type that is not registered");
    return *this;
}

}  // namespace engine
