/*
 * Turns character widths into pixel advances and records which glyphs have been requested. Lookups
 * and requests both resolve the size through SizeOf, so size 0 and the font's own size share one
 * glyph entry. Measuring works for any character, while GetCharacterInfo succeeds only after a
 * matching request. The rebuilt notice uses one handler list shared by all fonts.
 */
#include "Font.h"

#include <cmath>

#include "../HandlerList.h"
#include "Text.h"

namespace engine::ui {

namespace {
HandlerList<void(const std::shared_ptr<Font>&)>& RebuiltHandlers() {
    // Allocated once and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto* list = new HandlerList<void(const std::shared_ptr<Font>&)>();
    return *list;
}
}  // namespace

Font::Font(const std::string& name, int fontSize) : m_fontSize(fontSize > 0 ? fontSize : 14) { SetName(name); }

float Font::WidthOf(char32_t c) const {
    const auto it = m_widths.find(c);
    return it == m_widths.end() ? m_defaultWidth : it->second;
}

float Font::AdvanceOf(char32_t c, int size) const { return static_cast<float>(SizeOf(size)) * WidthOf(c); }

// NaN also fails the test and is stored as 0.
void Font::SetCharacterWidth(char32_t c, float fractionOfSize) { m_widths[c] = fractionOfSize > 0 ? fractionOfSize : 0.0f; }

void Font::RequestCharactersInTexture(const std::string& characters, int size, FontStyle style) {
    ++m_requestCount;
    const int s = SizeOf(size);
    for (std::size_t i = 0; i < characters.size();) {
        // Steps by whole UTF-8 characters; the set ignores repeats.
        const std::size_t n = Utf8CharLength(characters, i);
        m_glyphs.emplace(Utf8Decode(characters, i, n), s, static_cast<int>(style));
        i += n;
    }
}

bool Font::GetCharacterInfo(char32_t c, CharacterInfo& info, int size, FontStyle style) const {
    info = {};
    const int s = SizeOf(size);
    if (!m_glyphs.count({c, s, static_cast<int>(style)})) return false;
    // Width 0.5 at size 15 gives 7.5, rounded to 8.
    info = {c, s, style, static_cast<int>(std::lround(AdvanceOf(c, s)))};
    return true;
}

const std::shared_ptr<Font>& Font::GetDefault() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("Default");
    return font;
}

int64_t Font::AddTextureRebuiltHandler(TextureRebuiltHandler handler) { return RebuiltHandlers().Add(std::move(handler)); }
void Font::RemoveTextureRebuiltHandler(int64_t token) { RebuiltHandlers().Remove(token); }
void Font::RaiseTextureRebuilt(const std::shared_ptr<Font>& font) { RebuiltHandlers().Raise(font); }

}  // namespace engine::ui
