#pragma once
// The application's object pool: copies of templates handed out and taken back instead of
// being made and destroyed each time. Main thread only.
#include <memory>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Orv {

class PoolManager : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "PoolManager"; }

    static std::shared_ptr<PoolManager> Instance();

    // A copy of the template in use, or null.
    std::shared_ptr<engine::GameObject> SpawnObject(const std::shared_ptr<engine::GameObject>& tmpl);
    // False when the copy is not in use from this pool; with seconds > 0 the release happens later.
    bool Release(const std::shared_ptr<engine::GameObject>& copy, float seconds = 0.0f);
    bool ReleaseImmediate(const std::shared_ptr<engine::GameObject>& copy);

protected:
    void Awake() override;

private:
    static std::shared_ptr<PoolManager> m_s_instance;
};

}  // namespace Orv
