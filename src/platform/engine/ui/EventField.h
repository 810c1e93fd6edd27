#pragma once
// A UI event's persistent calls as a content field of a component type: templates author the
// event's listeners under the event's name.
#include <string>
#include <type_traits>
#include <vector>

#include "../assets/ComponentRegistry.h"
#include "UIEvent.h"

namespace engine::ui {

// `event` is a member holding a shared event (const or not); an event a script set to nil reads
// as no calls and ignores calls written to it.
template <class T, class C, class P>
void EventField(ComponentTypeBuilder<T>& b, const std::string& name, P C::*event) {
    static_assert(std::is_base_of_v<C, T>);
    b.template Property<std::vector<PersistentCall>>(
        name,
        [event](const T& c) {
            const auto& e = c.*event;
            return e ? e->persistentCalls() : std::vector<PersistentCall>{};
        },
        [event](T& c, const std::vector<PersistentCall>& calls) {
            if (const auto& e = c.*event) e->SetPersistentCalls(calls);
        });
}

}  // namespace engine::ui
