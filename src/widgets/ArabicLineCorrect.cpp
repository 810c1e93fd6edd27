// Arabic display shaping through ICU: joining forms, line wrapping, right-to-left order.
#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "widgets/TextWidgets.h"

namespace Orv {

namespace {

// A type of its own lets ShapeArabicLines catch ICU failures and leave other exceptions, such as
// std::bad_alloc, to its callers.
struct IcuError : std::runtime_error {
    explicit IcuError(const std::string& what, UErrorCode code)
        : std::runtime_error(what + ": " + u_errorName(code)) {}
};

void Check(UErrorCode code, const char* what) {
    if (U_FAILURE(code)) throw IcuError(what, code);
}

// Runs an ICU call that writes into a buffer: once to learn the length, once to fill it.
template <class Call>
std::u16string Filled(const char* what, Call call) {
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = call(nullptr, 0, &err);
    // With no buffer ICU reports an overflow along with the needed length, or the not-terminated
    // warning when the result is empty. Both are expected here; other failures throw.
    if (err != U_BUFFER_OVERFLOW_ERROR && err != U_STRING_NOT_TERMINATED_WARNING) Check(err, what);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    // ICU calls return at once when handed a failure code, so the overflow from the first pass has
    // to be cleared.
    err = U_ZERO_ERROR;
    call(out.data(), n, &err);
    if (err == U_STRING_NOT_TERMINATED_WARNING) err = U_ZERO_ERROR;
    Check(err, what);
    return out;
}

// Malformed UTF-8 makes u_strFromUTF8 fail, which ends as an IcuError from Filled.
std::u16string ToUtf16(const std::string& s) {
    return Filled("UTF-8 to UTF-16", [&](UChar* d, int32_t cap, UErrorCode* e) {
        int32_t n = 0;
        u_strFromUTF8(d, cap, &n, s.data(), static_cast<int32_t>(s.size()), e);
        return n;
    });
}

std::string ToUtf8(const std::u16string& s) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    u_strToUTF8(nullptr, 0, &n, s.data(), static_cast<int32_t>(s.size()), &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && err != U_STRING_NOT_TERMINATED_WARNING) Check(err, "UTF-16 to UTF-8");
    std::string out(static_cast<std::size_t>(n), '\0');
    err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), n, nullptr, s.data(), static_cast<int32_t>(s.size()), &err);
    if (err == U_STRING_NOT_TERMINATED_WARNING) err = U_ZERO_ERROR;
    Check(err, "UTF-16 to UTF-8");
    return out;
}

// The characters of a UTF-16 text as code points.
std::u32string CodePoints(const std::u16string& s) {
    std::u32string out;
    // U16_NEXT moves i itself, by one unit or by two for a surrogate pair, so the loop has no step
    // of its own.
    for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
        UChar32 c;
        U16_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::u16string ToUtf16(const std::u32string& s) {
    std::u16string out;
    for (char32_t c : s) {
        // Code points from 0x10000 up need a surrogate pair: U+1F600 becomes D83D DE00.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Greedy wrapping of one paragraph at spaces; a word wider than the line is cut between
// characters, each piece holding at least one character.
std::vector<std::u32string> Wrap(const std::u32string& para, float width, const engine::ui::Font& font, int size) {
    const auto advance = [&](char32_t c) { return font.AdvanceOf(c, size); };
    const auto measure = [&](const std::u32string& w) {
        float sum = 0;
        for (char32_t c : w) sum += advance(c);
        return sum;
    };
    std::vector<std::u32string> lines;
    std::u32string line;
    float lineWidth = 0;
    // Tells "no word yet" from a line holding an empty word, so a leading space survives: " ab"
    // splits into "" and "ab", which are joined again with the space.
    bool started = false;
    const float space = advance(U' ');
    const auto place = [&](std::u32string word) {
        float w = measure(word);
        // With advances of 10 and a width of 25, "abcde" gives the lines "ab" and "cd" and leaves
        // "e" open for the next word. The size test ends the loop at one character even when that
        // is too wide, as with a width of 0.
        while (word.size() > 1 && !(w <= width)) {
            std::size_t fit = 0;
            float used = 0;
            while (fit < word.size() && (fit == 0 || used + advance(word[fit]) <= width)) used += advance(word[fit++]);
            lines.push_back(word.substr(0, fit));
            word.erase(0, fit);
            w = measure(word);
        }
        line = std::move(word);
        lineWidth = w;
        started = true;
    };
    std::size_t from = 0;
    while (true) {
        const std::size_t sp = para.find(U' ', from);
        std::u32string word = para.substr(from, sp == std::u32string::npos ? std::u32string::npos : sp - from);
        const float w = measure(word);
        if (!started) {
            place(std::move(word));
        } else if (lineWidth + space + w <= width) {
            line += U' ';
            line += word;
            lineWidth += space + w;
        } else {
            // The space at the break belongs to neither line and is dropped.
            lines.push_back(std::move(line));
            place(std::move(word));
        }
        if (sp == std::u32string::npos) break;
        from = sp + 1;
    }
    // An empty paragraph still yields one empty line, so blank lines in the text are kept.
    lines.push_back(std::move(line));
    return lines;
}

// One line in display order under the paragraph's direction, mirrored where a character has a
// mirror image.
std::u16string Reordered(const std::u16string& line, UBiDiLevel level) {
    if (line.empty()) return line;
    UErrorCode err = U_ZERO_ERROR;
    // The unique_ptr closes the object when a Check below throws. ubidi_setPara keeps a pointer to
    // the text of `line`, which therefore has to live until the reordered text is written.
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(line.size()), 0, &err),
                                                          &ubidi_close);
    Check(err, "bidi open");
    ubidi_setPara(bidi.get(), line.data(), static_cast<int32_t>(line.size()), level, nullptr, &err);
    Check(err, "bidi paragraph");
    return Filled("bidi reorder", [&](UChar* d, int32_t cap, UErrorCode* e) {
        return ubidi_writeReordered(bidi.get(), d, cap, UBIDI_DO_MIRRORING, e);
    });
}

}  // namespace

// Works in a fixed order. Letters are joined first, since the joined forms are what Wrap measures;
// wrapping runs on the logical order, so the first words land on the top line; reordering comes
// last, line by line. Reordering before wrapping would put the end of a right-to-left sentence on
// the first line.
std::string ShapeArabicLines(const std::string& text, float width, const engine::ui::Font& font, int size) {
    if (text.empty()) return text;
    try {
        const std::u16string source = ToUtf16(text);
        const std::u16string shaped = Filled("Arabic shaping", [&](UChar* d, int32_t cap, UErrorCode* e) {
            return u_shapeArabic(source.data(), static_cast<int32_t>(source.size()), d, cap,
                                 U_SHAPE_LETTERS_SHAPE | U_SHAPE_DIGITS_NOOP, e);
        });
        const std::u32string all = CodePoints(shaped);
        std::u16string out;
        bool first = true;
        std::size_t from = 0;
        while (true) {
            const std::size_t nl = all.find(U'\n', from);
            const std::u32string para = all.substr(from, nl == std::u32string::npos ? std::u32string::npos : nl - from);
            // A paragraph keeps one direction over its lines: its first strong character's,
            // right to left when it has none.
            const std::u16string para16 = ToUtf16(para);
            const UBiDiLevel level =
                ubidi_getBaseDirection(para16.data(), static_cast<int32_t>(para16.size())) == UBIDI_LTR ? 0 : 1;
            for (const auto& line : Wrap(para, width, font, size)) {
                // The flag spans paragraphs, so one newline separates wrapped lines and paragraphs
                // alike, with none in front of the first.
                if (!first) out += u'\n';
                first = false;
                out += Reordered(ToUtf16(line), level);
            }
            if (nl == std::u32string::npos) break;
            from = nl + 1;
        }
        return ToUtf8(out);
    } catch (const IcuError& e) {
        engine::Debug::LogError(std::string("ArabicLineCorrect: ") + e.what() + "; the text stays as it was");
        return text;
    }
}

void ArabicLineCorrect::Start() {
    if (!engine::IsAlive(Text)) {
        auto go = gameObject();
        engine::Debug::LogError("ArabicLineCorrect: \"" + (go ? go->GetName() : std::string()) + "\" has no Text");
        return;
    }
    auto rt = Text->rectTransform();
    // Without a rect transform the width is 0, and Wrap then cuts words down to single characters.
    const float width = rt ? rt->rect().width : 0.0f;
    const auto& font = engine::IsAlive(Text->font()) ? *Text->font() : *engine::ui::Font::GetDefault();
    Text->SetText(ShapeArabicLines(Text->text(), width, font, Text->fontSize()));
}

}  // namespace Orv
