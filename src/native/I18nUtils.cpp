/*
 * Keeps the language code in memory and in the player preferences, read in Awake and written by
 * SetCurLang.
 */
#include "I18nUtils.h"

#include "app/Manager.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "native/Lang.h"

namespace Orv {

std::shared_ptr<I18nUtils> I18nUtils::s_instance;

std::shared_ptr<I18nUtils> I18nUtils::Instance() { return ManagerInstance(s_instance, "I18nUtils"); }

void I18nUtils::Awake() {
    s_instance = std::static_pointer_cast<I18nUtils>(shared_from_this());
    m_curLang = engine::PlayerPrefs::GetString(Lang_Key);
}

void I18nUtils::SetCurLang(const std::string& value) {
    // Only leaving the empty code unloads the table: "" to "en" does, "en" to "fr" and "" to "" do
    // not.
    if (m_curLang.empty() && m_curLang != value) {
        Lang::Unload();
        engine::Debug::LogWarning("=== reset lang!!! ===");
    }
    m_curLang = value;
    engine::PlayerPrefs::SetString(Lang_Key, value);
    engine::PlayerPrefs::Save();
    engine::Debug::LogWarning("=== set m_curLang is " + value + " ===");
}

}  // namespace Orv
