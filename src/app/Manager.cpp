/*
 * Supplies the parent object for managers, searching by name on each call instead of caching it.
 */
#include "Manager.h"

namespace Orv {

std::shared_ptr<engine::GameObject> FindOrCreateRootObject() {
    auto root = engine::GameObject::Find(kRootObjectName);
    if (!root) root = engine::GameObject::Create(kRootObjectName);
    return root;
}

}  // namespace Orv
