/*
 * Looks up the component's key on waking and writes the value into the text components found on
 * the object. Awake stores the transform first, because TextOrWarn walks it upward to name the
 * object in its warning.
 */
#include "LangLabel.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "native/Lang.h"

namespace Orv {

void LangLabel::RegisterType() {
    // The static's initialiser runs once, so repeated calls register the type a single time.
    static const bool registered = [] {
        engine::ComponentRegistry::Register<LangLabel>("LangLabel").Field("langKey", &LangLabel::langKey);
        return true;
    }();
    (void)registered;
}

// The value of the key; when it is empty, a warning naming the object's path ("Root/Item/").
std::string LangLabel::TextOrWarn() const {
    std::string value = Lang::Get(langKey);
    if (value.empty()) {
        std::vector<std::string> names;
        // Names are gathered from the object up to the root, so {"Item", "Root"} has to be read
        // backwards to give "Root/Item/".
        for (auto t = m_trans.lock(); t; t = t->parent())
            if (auto go = t->gameObject()) names.push_back(go->GetName());
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) path += *it + "/";
        engine::Debug::LogWarning(path + " LangLable is empty");
    }
    return value;
}

void LangLabel::Awake() {
    m_trans = transform();
    if (auto text = GetComponent<engine::ui::Text>()) {
        m_text = text;
        text->SetText(TextOrWarn());
    }
    if (auto mesh = GetComponent<engine::ui::DistanceFieldText>()) mesh->SetText(TextOrWarn());
}

}  // namespace Orv
