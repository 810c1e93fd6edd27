/*
 * Runs Lua scripts inside an app harness and checks from C++ that what they wrote arrived. The
 * sound settings are read back through C++ statics. The clipboard is tested through its script
 * functions, and a text editor is then driven directly to show what it puts in the system copy
 * buffer.
 */
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "engine/TextEditor.h"
#include "native/Core.h"

using testsupport::AppHarness;

TEST(Core, ScriptsReadTheVersionTextsAndSetTheSoundSettings) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    app.Run(R"(
        assert(Orv.Core.Version == "")
        assert(Orv.Core.iOSIdentifier == "")
        assert(Orv.Core.ButtonSoundEffect == nil)
        assert(Orv.Core.GlobalSoundOpen == false)
        Orv.Core.ButtonSoundEffect = "click"
        Orv.Core.GlobalSoundOpen = true
        assert(Orv.Core.New() ~= nil)
    )");
    EXPECT_EQ(Orv::Core::ButtonSoundEffect, "click");
    EXPECT_TRUE(Orv::Core::GlobalSoundOpen);
}

TEST(Clipboard, CopiesThroughTheEditorAndAnEmptyTextEmptiesIt) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    app.Run(R"(
        Orv.ClipboardExtension.CopyToClipboard("copied ünï")
        assert(Orv.ClipboardExtension.GetClipboardString() == "copied ünï")
        Orv.ClipboardExtension.CopyToClipboard("")
        assert(Orv.ClipboardExtension.GetClipboardString() == "")
    )");
    // The editor copies its selection only.
    engine::TextEditor editor;
    editor.text = "hello world";
    editor.selectIndex = 6;
    // The cursor lies far beyond the 11 characters and is held to the end, so the selection runs
    // from 6 to 11: "world".
    editor.cursorIndex = 99;
    editor.Copy();
    EXPECT_EQ(engine::GUIUtility::systemCopyBuffer(), "world");
}
