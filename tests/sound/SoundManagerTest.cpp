/*
 * Drives the sound manager through frames of 0.25 s and checks its three ways of playing: one
 * background source, one single effect source, and one-shots that each get an object of their own.
 * A finished one-shot is switched off and queued in m_soundCache, and a later Play takes it from
 * there before a new object is made. The tests look at that queue and the two source fields
 * directly, and compare the recorded audio events to tell a clip that ran out ("End") from one
 * that was cut off ("Stop").
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "engine/audio/AudioSettings.h"

using engine::AudioSource;
using engine::GameObject;
using soundtest::SoundTest;
using ::testing::ElementsAre;

namespace {
std::shared_ptr<GameObject> ObjectOf(const std::shared_ptr<AudioSource>& s) { return s ? s->gameObject() : nullptr; }
}  // namespace

// The object names tell the three ways of playing apart: the two single sources have fixed names,
// while a one-shot is named after its clip, the last part of the logical path.
TEST_F(SoundTest, InstanceHangsUnderTheRootWithEveryKindOfPlayingAllowed) {
    EXPECT_EQ(sound->gameObject()->GetName(), "SoundManager");
    EXPECT_EQ(sound->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_TRUE(sound->EnableBackgound);
    EXPECT_TRUE(sound->EnableEffect);
    EXPECT_TRUE(sound->EnableEffectWithOnce);
    EXPECT_EQ(Orv::SoundManager::Instance(), sound);
    auto bg = sound->PlayBackground("Music/theme", 1, 1, true);
    auto once = sound->PlayEffectWithOnce("Sounds/click", 1, 1, false);
    auto shot = sound->Play("Sounds/boom", nullptr, 1, 1, false);
    EXPECT_EQ(ObjectOf(bg)->GetName(), "BgAudio");
    EXPECT_EQ(ObjectOf(once)->GetName(), "EffectAudio");
    EXPECT_EQ(ObjectOf(shot)->GetName(), "boom");
    for (const auto& s : {bg, once, shot}) EXPECT_EQ(s->transform()->parent(), sound->transform());
}

TEST_F(SoundTest, TwoPlaysInOneFrameUseTwoObjectsThatComeBackInTheOrderTheyFinished) {
    auto emitter = GameObject::Create("Hero")->transform();
    auto click = sound->Play("Sounds/click", emitter, 1, 1, false);  // 1 s
    auto boom = sound->Play("Sounds/boom", emitter, 1, 1, false);    // 0.5 s
    ASSERT_TRUE(click && boom);
    EXPECT_NE(click->gameObject(), boom->gameObject());
    EXPECT_EQ(boom->transform()->parent(), sound->transform()) << "the emitter plays no part";

    // Two frames of 0.25 s reach the boom's length but only half of the click's, so just one
    // object may be in the queue.
    Frames(2);  // 0.5 s: the boom is done
    ASSERT_EQ(sound->m_soundCache.size(), 1u);
    EXPECT_EQ(sound->m_soundCache.front(), boom->gameObject());
    EXPECT_FALSE(boom->gameObject()->activeSelf());
    EXPECT_TRUE(click->gameObject()->activeSelf());
    Frames(2);  // 1 s
    ASSERT_EQ(sound->m_soundCache.size(), 2u);
    EXPECT_EQ(sound->m_soundCache.back(), click->gameObject());
    EXPECT_FALSE(click->gameObject()->activeSelf());

    // Play takes from the front of the queue, so the boom's object is renamed and switched on
    // again while the click's object stays queued, leaving one entry.
    auto tick = sound->Play("Sounds/tick", nullptr, 1, 1, false);
    EXPECT_EQ(tick, boom) << "the object that finished first is reused";
    EXPECT_EQ(tick->gameObject()->GetName(), "tick");
    EXPECT_TRUE(tick->gameObject()->activeSelf());
    EXPECT_TRUE(tick->isPlaying());
    EXPECT_EQ(sound->m_soundCache.size(), 1u);
    // There is no "Stop" in the list: both clips had run out by the time their objects were
    // switched off.
    EXPECT_THAT(Heard(), ElementsAre("Play click 1", "Play boom 1", "End boom 1", "End click 1", "Play tick 1"));
}

// Every volume argument here differs from the global in force at that moment, except for the
// background, so a result equal to the global shows that the argument was ignored.
TEST_F(SoundTest, VolumesComeFromTheTwoGlobalsNotFromTheArguments) {
    EXPECT_FLOAT_EQ(Orv::SoundManager::MusicVolume(), 1.0f) << "no background yet: the static value";
    auto shot = sound->Play("Sounds/tick", nullptr, 0.2f, 1, false);
    EXPECT_FLOAT_EQ(shot->volume(), 1.0f);

    // The effect volume is read when a sound starts, so only the two sounds started after this
    // line get 0.5.
    Orv::SoundManager::SetEffectVolume(0.5f);
    EXPECT_FLOAT_EQ(shot->volume(), 1.0f) << "a playing sound keeps its volume";
    EXPECT_FLOAT_EQ(sound->PlayEffectWithOnce("Sounds/click", 0.9f, 1, false)->volume(), 0.5f);
    EXPECT_FLOAT_EQ(sound->Play("Sounds/boom", nullptr, 0.9f, 1, false)->volume(), 0.5f);

    // Set while no background source exists, the value is kept and applied when PlayBackground
    // makes one.
    Orv::SoundManager::SetMusicVolume(0.3f);
    auto bg = sound->PlayBackground("Music/theme", 1, 1, true);
    EXPECT_FLOAT_EQ(bg->volume(), 0.3f);
    Orv::SoundManager::SetMusicVolume(0.7f);
    EXPECT_FLOAT_EQ(bg->volume(), 0.7f) << "the background follows at once";
    // Changing the source directly makes the getter and the static field differ: the getter
    // reports the source's 0.1, the field still holds 0.7.
    bg->SetVolume(0.1f);
    EXPECT_FLOAT_EQ(Orv::SoundManager::MusicVolume(), 0.1f) << "read from the background source";
    EXPECT_FLOAT_EQ(Orv::SoundManager::musicVolume, 0.7f);
}

TEST_F(SoundTest, TheSingleSourcesRestartWithEachNewClip) {
    auto first = sound->PlayEffectWithOnce("Sounds/tick", 1, 1, false);
    // Moves the first clip off its start, so that a time of 0 after the next call proves a
    // restart.
    Frames(1);
    auto second = sound->PlayEffectWithOnce("Sounds/click", 1, 1, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->clip()->GetName(), "click");
    EXPECT_FLOAT_EQ(second->time(), 0.0f);
    auto bg = sound->PlayBackground("Music/theme", 1, 1, true);
    // The same source is used again, and its loop flag follows the latest call, not the first one.
    EXPECT_EQ(sound->PlayBackground("Music/drum", 1, 1, false), bg);
    EXPECT_FALSE(bg->loop);
    // Each replaced clip was still playing, hence a "Stop" before the next "Play".
    EXPECT_THAT(Heard(), ElementsAre("Play tick 1", "Stop tick 1", "Play click 1", "Play theme 1", "Stop theme 1",
                                     "Play drum 1"));
    sound->StopBackground();
    EXPECT_FALSE(bg->isPlaying());
    EXPECT_EQ(sound->m_bgAudioSource, bg) << "stopping keeps the source";
}

TEST_F(SoundTest, DisabledKindsEmptyNamesAndMissingClipsGiveNullAndLogNothing) {
    sound->EnableEffect = false;
    // EnableEffect governs Play alone; PlayEffectWithOnce has its own switch,
    // EnableEffectWithOnce.
    EXPECT_FALSE(sound->Play("Sounds/click", nullptr, 1, 1, false));
    EXPECT_TRUE(sound->PlayEffectWithOnce("Sounds/click", 1, 1, false)) << "the single effect source still plays";
    sound->EnableEffect = true;
    sound->EnableEffectWithOnce = false;
    EXPECT_FALSE(sound->PlayEffectWithOnce("Sounds/click", 1, 1, false));
    sound->EnableEffectWithOnce = true;
    sound->EnableBackgound = false;
    EXPECT_FALSE(sound->PlayBackground("Music/theme", 1, 1, true));
    // The switch is checked before the source is made, so a refused call leaves no object behind.
    EXPECT_FALSE(sound->m_bgAudioSource);
    sound->EnableBackgound = true;

    EXPECT_FALSE(sound->Play("", nullptr, 1, 1, false));
    EXPECT_FALSE(sound->Play("Sounds/none", nullptr, 1, 1, false));
    // Only the manager's reference is dropped. The old object stays in the scene as a child, and
    // the next call has to make a second one.
    sound->m_effectAudioSource = nullptr;
    // The source is made before the clip is known to be missing, so the call gives null and still
    // fills the field. PlayBackground below does the same.
    EXPECT_FALSE(sound->PlayEffectWithOnce("Sounds/none", 1, 1, false));
    EXPECT_TRUE(sound->m_effectAudioSource) << "the source object stays";
    EXPECT_FALSE(sound->PlayBackground("Music/none", 1, 1, true));
    EXPECT_TRUE(sound->m_bgAudioSource);
    Frames(1);
    // The failed Play calls add no child, not even for a clip that doesn't exist.
    EXPECT_EQ(sound->transform()->childCount(), 3) << "the effect source of the first part, and the two made now";
    EXPECT_THAT(Heard(), ElementsAre("Play click 1"));
    EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Warning), 0);
}

TEST_F(SoundTest, ClearDestroysEverySoundObjectAndAWaitingOneIsNotQueued) {
    auto bg = sound->PlayBackground("Music/theme", 1, 1, true);
    auto once = sound->PlayEffectWithOnce("Sounds/tick", 1, 1, false);
    auto queued = sound->Play("Sounds/boom", nullptr, 1, 1, false);
    // The boom ends at 0.5 s and its object is queued. The click then takes that object, and the
    // looping boom finds the queue empty and gets a new one, so Clear meets both a reused and a
    // new object.
    Frames(2);
    ASSERT_EQ(sound->m_soundCache.size(), 1u);
    auto playing = sound->Play("Sounds/click", nullptr, 1, 1, false);
    auto looping = sound->Play("Sounds/boom", nullptr, 1, 1, true);
    EXPECT_EQ(queued, playing) << "reused";

    sound->Clear();
    EXPECT_TRUE(sound->m_soundCache.empty());
    EXPECT_FALSE(sound->m_bgAudioSource);
    EXPECT_FALSE(sound->m_effectAudioSource);
    // The fields are empty as soon as Clear returns; whether the objects are gone is checked a
    // frame later.
    Frames(1);
    for (const auto& s : {bg, once, playing, looping}) EXPECT_FALSE(engine::IsAlive(s->gameObject()));
    EXPECT_EQ(sound->transform()->childCount(), 0);
    // Together with the frame before, 2.25 s have passed since the click began, well beyond the 1
    // s after which it would have been queued.
    Frames(8);
    EXPECT_TRUE(sound->m_soundCache.empty()) << "the destroyed one-shot is not taken back";

    auto fresh = sound->Play("Sounds/click", nullptr, 1, 1, false);
    EXPECT_TRUE(engine::IsAlive(fresh));
    EXPECT_NE(fresh, playing);
}

TEST_F(SoundTest, ALoopingOneShotIsNeverTakenBack) {
    auto loop = sound->Play("Sounds/boom", nullptr, 1, 1, true);
    // 3 s is six times the clip's length, so a take-back that ignored the loop flag would have
    // shown by now.
    Frames(12);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(loop->gameObject()->activeSelf());
    EXPECT_TRUE(sound->m_soundCache.empty());
}

TEST_F(SoundTest, TheTakeBackWaitsTheNominalLengthInGameTime) {
    // At half pitch a 2 s clip needs 4 s: at 2 s the object goes back and the sound is cut off.
    auto slow = sound->Play("Sounds/tick", nullptr, 1, 0.5f, false);
    // Eight frames make 2 s, in which half pitch has played only 1 s of the clip, so the record
    // shows "Stop" and not "End".
    Frames(8);
    EXPECT_FALSE(slow->gameObject()->activeSelf());
    EXPECT_FALSE(slow->isPlaying());
    EXPECT_THAT(Heard(), ElementsAre("Play tick 1", "Stop tick 1"));

    // While game time stands still, finished sounds stay where they are.
    engine::AudioEvents::Clear();
    // Sound runs on at scale 0, as the "End" below shows, but the wait for the take-back does not
    // move.
    engine::Time::setTimeScale(0);
    auto click = sound->Play("Sounds/click", nullptr, 1, 1, false);
    EXPECT_EQ(click, slow);
    Frames(8);
    EXPECT_FALSE(click->isPlaying());
    EXPECT_TRUE(click->gameObject()->activeSelf());
    EXPECT_TRUE(sound->m_soundCache.empty());
    EXPECT_THAT(Heard(), ElementsAre("Play click 1", "End click 1"));
    engine::Time::setTimeScale(1);
    // Four frames give the 1 s of game time that the click's take-back was still waiting for.
    Frames(4);
    EXPECT_EQ(sound->m_soundCache.size(), 1u);
}

TEST_F(SoundTest, AQueuedObjectDestroyedElsewhereIsSkipped) {
    auto a = sound->Play("Sounds/boom", nullptr, 1, 1, false);
    auto b = sound->Play("Sounds/boom", nullptr, 1, 1, false);
    Frames(2);
    ASSERT_EQ(sound->m_soundCache.size(), 2u);
    engine::Object::Destroy(a->gameObject());
    Frames(1);
    // The dead entry is dropped on the way to b, so one call empties a queue of two.
    EXPECT_EQ(sound->Play("Sounds/click", nullptr, 1, 1, false), b);
    EXPECT_TRUE(sound->m_soundCache.empty());
}

TEST_F(SoundTest, ADeviceChangeShrinksTheBufferResetsAndRestartsTheBackground) {
    auto before = engine::AudioSettings::GetConfiguration();
    auto bg = sound->PlayBackground("Music/theme", 1, 1, true);
    auto shot = sound->Play("Sounds/tick", nullptr, 1, 1, false);
    Frames(2);
    // Both records are emptied so that what follows comes from the notice alone.
    engine::AudioEvents::Clear();
    log.Clear();

    // True reports a changed device, which leads to the reset; the false further down only
    // restarts the background.
    engine::AudioSettings::NotifyConfigurationChanged(true);
    auto after = engine::AudioSettings::GetConfiguration();
    EXPECT_EQ(after.dspBufferSize, 64);
    // With the one expected difference undone, comparing the whole configuration covers the
    // remaining values at once.
    after.dspBufferSize = before.dspBufferSize;
    EXPECT_EQ(after, before) << "the other values are kept";
    EXPECT_EQ(engine::AudioSettings::resetCount(), 1);
    // The reset raises its own notice inside, which restarts the background once more.
    EXPECT_THAT(log.Messages(), ElementsAre("Device was changed", "Reset was called"));
    EXPECT_TRUE(bg->isPlaying());
    // The theme was 0.5 s in before the notice, so 0 means it was started anew and not merely
    // resumed.
    EXPECT_FLOAT_EQ(bg->time(), 0.0f);
    EXPECT_FALSE(shot->isPlaying()) << "the reset stopped every source";

    log.Clear();
    sound->StopBackground();
    engine::AudioSettings::NotifyConfigurationChanged(false);
    EXPECT_THAT(log.Messages(), ElementsAre("Reset was called"));
    EXPECT_TRUE(bg->isPlaying()) << "restarted even after a stop";
    // Still the one reset from the first notice.
    EXPECT_EQ(engine::AudioSettings::resetCount(), 1);
}

TEST_F(SoundTest, ADestroyedManagerNoLongerAnswersTheNotice) {
    engine::Object::Destroy(sound->gameObject());
    Frames(1);
    log.Clear();
    engine::AudioSettings::NotifyConfigurationChanged(false);
    EXPECT_TRUE(log.Messages().empty());
    auto next = Orv::SoundManager::Instance();
    // The fixture still holds the destroyed manager, so its address can't be reused and a
    // different pointer really means a new manager.
    EXPECT_NE(next, sound);
    Frames(1);  // its start subscribes
    engine::AudioSettings::NotifyConfigurationChanged(false);
    EXPECT_THAT(log.Messages(), ElementsAre("Reset was called"));
}
