#include "AssetsUtils.h"

#include "app/Manager.h"

namespace Orv {

std::shared_ptr<AssetsUtils> AssetsUtils::s_instance;

std::shared_ptr<AssetsUtils> AssetsUtils::Instance() { return ManagerInstance(s_instance, "AssetsUtils"); }

void AssetsUtils::Awake() { s_instance = std::static_pointer_cast<AssetsUtils>(shared_from_this()); }

void AssetsUtils::Init(std::function<void()> callback) {
    if (callback) callback();
}

void AssetsUtils::UnloadAll() {}

void AssetsUtils::InitManifest() {}

}  // namespace Orv
