/*
 * Copies a selected byte range into one process-wide string, which a mutex guards on both read and
 * write.
 */
#include "TextEditor.h"

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

std::mutex& BufferLock() {
    static std::mutex m;
    return m;
}

std::string& Buffer() {
    static std::string buffer;
    return buffer;
}

}  // namespace

void TextEditor::SelectAll() {
    selectIndex = 0;
    cursorIndex = text.size();
}

void TextEditor::Copy() const {
    // The selection may run backwards: indices 5 and 2 give from 2 and to 5. Clamping from keeps
    // substr from throwing.
    const size_t from = std::min({selectIndex, cursorIndex, text.size()});
    const size_t to = std::min(std::max(selectIndex, cursorIndex), text.size());
    GUIUtility::SetSystemCopyBuffer(text.substr(from, to - from));
}

std::string GUIUtility::systemCopyBuffer() {
    std::lock_guard<std::mutex> hold(BufferLock());
    return Buffer();
}

void GUIUtility::SetSystemCopyBuffer(const std::string& text) {
    std::lock_guard<std::mutex> hold(BufferLock());
    Buffer() = text;
}

}  // namespace engine
