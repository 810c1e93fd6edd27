/*
 * Checks the sound manager as scripts see it: arguments that may be left out, fields, static
 * properties, and the error texts for wrong calls. The snippets run in the booted application's
 * script runtime, where a failed assert comes back as a C++ exception and fails the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SoundFixture.h"

using soundtest::SoundTest;
using ::testing::HasSubstr;

// Play needs a path and an emitter, even if that is nil; volume, pitch and loop may be left out.
// One-shots and the single effect then don't loop, while the background does. The 0.5 passed as
// volume is not checked, as volumes come from the static properties.
TEST_F(SoundTest, ScriptsPlayWithTheDefaultsOfEachForm) {
    app->Run(R"(
        local sm = Orv.SoundManager.Instance
        assert(sm == Orv.SoundManager.Instance)
        local shot = sm:Play("Sounds/click", sm.transform)
        assert(shot ~= nil and shot.loop == false and shot.pitch == 1 and shot.volume == 1)
        assert(shot.clip.name == "click" and shot.clip.length == 1)
        assert(sm:Play("Sounds/boom", nil, 0.5, 2).pitch == 2)
        assert(sm:Play("Sounds/boom", nil, 0.5, 1, true).loop == true)
        local bg = sm:PlayBackground("Music/theme")
        assert(bg.loop == true and bg.isPlaying, "the background loops by default")
        assert(sm:PlayBackground("Music/drum", 1, 1, false).loop == false)
        assert(sm.m_bgAudioSource == bg)
        local once = sm:PlayEffectWithOnce("Sounds/tick")
        assert(once.loop == false and sm.m_effectAudioSource == once)
        assert(sm:PlayEffectWithOnce("Sounds/tick", 1, 0.5).pitch == 0.5)
        assert(sm:Play("Sounds/none", nil) == nil)
        assert(tostring(sm) ~= nil)
    )");
}

// The order matters: the background has to be playing before its switch goes off, because the
// snippet then shows that the switch blocks new plays only and that StopBackground is what
// silences the running one.
TEST_F(SoundTest, ScriptsReadAndWriteTheSwitchesAndTheStaticVolumes) {
    app->Run(R"(
        local sm = Orv.SoundManager.Instance
        assert(Orv.SoundManager.MusicVolume == 1 and Orv.SoundManager.EffectVolume == 1)
        Orv.SoundManager.EffectVolume = 0.5
        assert(sm:Play("Sounds/click", nil, 1).volume == 0.5)
        local bg = sm:PlayBackground("Music/theme")
        Orv.SoundManager.MusicVolume = 0.25
        assert(bg.volume == 0.25 and Orv.SoundManager.MusicVolume == 0.25)
        sm.EnableEffect = false
        assert(sm.EnableEffect == false)
        assert(sm:Play("Sounds/click", nil) == nil)
        sm.EnableBackgound = false
        assert(sm:PlayBackground("Music/theme") == nil)
        sm:StopBackground()
        assert(not bg.isPlaying)
        sm:Clear()
        assert(sm.m_bgAudioSource == nil)
    )");
}

TEST_F(SoundTest, ScriptMistakesGiveTheBindingErrors) {
    const auto error = [&](const std::string& code) {
        try {
            app->Run(code);
        } catch (const std::exception& e) {
            // The error text is handed back so that each check can look for its own part of it.
            return std::string(e.what());
        }
        // A snippet that runs without error gives an empty text, which fails every check below.
        return std::string();
    };
    EXPECT_THAT(error("Orv.SoundManager.Instance:Play('Sounds/click')"),
                HasSubstr("invalid arguments to method: Orv.SoundManager.Play"));
    EXPECT_THAT(error("Orv.SoundManager.Instance:PlayBackground()"),
                HasSubstr("invalid arguments to method: Orv.SoundManager.PlayBackground"));
    // Called with a dot instead of a colon, the method gets no object, hence the '0' arguments.
    EXPECT_THAT(error("Orv.SoundManager.Instance.StopBackground()"), HasSubstr("no overload for method takes '0' arguments"));
    EXPECT_THAT(error("Orv.SoundManager.Instance = nil"), ::testing::Not(::testing::IsEmpty()));
    // The nil emitter is accepted; the error comes from the text given as volume.
    EXPECT_THAT(error("Orv.SoundManager.Instance:Play('Sounds/click', nil, 'loud')"), HasSubstr("number expected, got string"));
}
