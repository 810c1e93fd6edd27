#pragma once
// The pointer event system of a UI: the component a scene carries so that pointer input reaches
// its widgets (the input dispatcher, UIInput, does the delivering). The most recently enabled
// one is the current event system; it knows the selected object and whether a pointer is over
// a UI object. Main thread only.
#include <memory>
#include <string>

#include "../Component.h"
#include "../GameObject.h"

namespace engine {

class EventSystem : public Behaviour {
public:
    std::string GetTypeName() const override { return "EventSystem"; }

    // The enabled event system enabled last; null when none is enabled.
    static std::shared_ptr<EventSystem> current();

    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;
    std::shared_ptr<GameObject> firstSelectedGameObject;

    std::shared_ptr<GameObject> currentSelectedGameObject() const;
    void SetSelectedGameObject(const std::shared_ptr<GameObject>& go);

    // Whether the pointer (a touch id, or the mouse) is over an object of the UI.
    bool IsPointerOverGameObject(int pointerId = -1) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::weak_ptr<GameObject> m_selected;
};

}  // namespace engine
