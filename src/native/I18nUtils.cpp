#include "I18nUtils.h"

#include "app/Manager.h"
#include "engine/PlayerPrefs.h"

namespace Orv {

std::shared_ptr<I18nUtils> I18nUtils::s_instance;

std::shared_ptr<I18nUtils> I18nUtils::Instance() { return ManagerInstance(s_instance, "I18nUtils"); }

void I18nUtils::Awake() {
    s_instance = std::static_pointer_cast<I18nUtils>(shared_from_this());
    m_curLang = engine::PlayerPrefs::GetString("current_lang");
}

}  // namespace Orv
