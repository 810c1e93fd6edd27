#pragma once
// Text editing and the process-wide copy buffer (the system clipboard of a device). A text
// editor holds a text and a selection; Copy puts the selected text into the copy buffer, so
// copying an empty selection empties the buffer. Main thread only.
#include <cstddef>
#include <string>

namespace engine {

class TextEditor {
public:
    std::string text;

    void SelectAll();
    // Puts the selected part of the text (byte positions, clamped to the text) into the buffer.
    void Copy() const;

    size_t selectIndex = 0;  // where the selection starts
    size_t cursorIndex = 0;  // where it ends
};

struct GUIUtility {
    static std::string systemCopyBuffer();
    static void SetSystemCopyBuffer(const std::string& text);
};

}  // namespace engine
