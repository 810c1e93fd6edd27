#pragma once
// The language component: the current language code that the language variants of file
// reads and asset loads use as a folder name. A manager of the creation convention, on the
// scene object "I18nUtils" under "GameApplication".
#include <memory>
#include <string>

#include "engine/Component.h"

namespace Orv {

class I18nUtils : public engine::Behaviour {
public:
    // The player preference that keeps the code.
    static constexpr const char* Lang_Key = "current_lang";

    // The component, made on first use (main thread only).
    static std::shared_ptr<I18nUtils> Instance();

    std::string GetTypeName() const override { return "I18nUtils"; }

    // The code exactly as stored in the player preference "current_lang"; "" when none was
    // ever set.
    const std::string& CurLang() const { return m_curLang; }
    // Holds the code, stores it in the preference and saves the preferences at once. Coming
    // from no language to another drops the loaded language table.
    void SetCurLang(const std::string& value);

protected:
    void Awake() override;

private:
    static std::shared_ptr<I18nUtils> s_instance;
    std::string m_curLang;
};

}  // namespace Orv
