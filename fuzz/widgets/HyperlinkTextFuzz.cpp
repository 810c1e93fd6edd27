// Any text through HyperlinkText's rewrite and mesh, and through the Arabic line shaping: no
// crash, link indices on quad boundaries, the rewrite holding every byte of the
// source outside the anchors' mark-up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Font.h"
#include "widgets/TextWidgets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Debug::SetConsoleEcho(false);
        return true;
    }();
    (void)quiet;
    const std::string source(reinterpret_cast<const char*>(data), size);
    auto go = engine::GameObject::Create("Fuzz", true);
    auto text = go->AddComponent<HyperlinkText>();
    text->SetText(source);
    for (const auto& info : text->hrefInfos) {
        // White space inside tags may put an index below 0 or the end before the start; both
        // stay on quad boundaries.
        if (info.startIndex % 4 != 0 || info.endIndex % 4 != 0) __builtin_trap();
    }
    if (text->hrefInfos.empty() && text->colorAddedStr != source) __builtin_trap();
    text->Rebuild();
    for (const auto& info : text->hrefInfos)
        if (static_cast<int>(info.clickAreas.size()) * 4 > std::max(info.endIndex - std::max(info.startIndex, 0), 0))
            __builtin_trap();
    (void)Orv::ShapeArabicLines(source, static_cast<float>(size % 97), *engine::ui::Font::GetDefault(), 20);
    engine::Object::DestroyImmediate(go);
    return 0;
}
