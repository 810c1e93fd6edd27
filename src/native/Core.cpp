/*
 * Stores the app-wide settings at their starting values and moves text to and from the system
 * clipboard.
 */
#include "Core.h"

#include "engine/TextEditor.h"

namespace Orv {

std::optional<std::string> Core::ButtonSoundEffect;
bool Core::GlobalSoundOpen = false;
std::string Core::s_version;

void ClipboardExtension::CopyToClipboard(const std::string& str) {
    engine::TextEditor editor;
    editor.text = str;
    // Copy takes the selection, so everything must be selected first.
    editor.SelectAll();
    editor.Copy();
}

std::string ClipboardExtension::GetClipboardString() { return engine::GUIUtility::systemCopyBuffer(); }

}  // namespace Orv
