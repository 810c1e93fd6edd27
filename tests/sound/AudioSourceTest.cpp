/*
 * Steps a single audio source through frames of 0.25 s and checks whether it plays, where it
 * stands in its clip and which events it leaves behind. The fixture creates the source; a test
 * gives it a clip, starts it with Play or PlayOneShot and then advances frames to bring it to its
 * end. Events and settings are reached through static calls, so the tests read them there and not
 * from the source. The last test covers what a settings reset does to the source and to registered
 * handlers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/audio/AudioEvents.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {

// 0.25 is exact in binary, so whole frames add up to a clip's length without rounding error.
constexpr float kFrame = 0.25f;

std::shared_ptr<AudioClip> Clip(const std::string& name, float length) {
    auto clip = std::make_shared<AudioClip>(length, 2, 44100);
    clip->SetName(name);
    return clip;
}

struct AudioTest : ::testing::Test {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    std::shared_ptr<AudioSource> source = GameObject::Create("Speaker")->AddComponent<AudioSource>();

    void Frames(int n) { f.Steps(n, kFrame); }
    static std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const auto& e : AudioEvents::All())
            out.push_back(std::string(AudioEventKindName(e.kind)) + " " + e.clip);
        return out;
    }
};

}  // namespace

TEST_F(AudioTest, AClipPlaysItsLengthOfRealTimeTimesThePitch) {
    struct Case {
        float pitch;
        float timeScale;
        int framesToEnd;  // of 0.25 s for a 1 s clip
    };
    // Pitch scales the step: at 0.5 a frame moves 0.125 s, so a 1 s clip takes 8 frames. The time
    // scale has no part in it, even at 0, and a negative pitch counts by its size. The last case
    // leaves the time scale at 1.
    for (const Case c : {Case{1, 1, 4}, Case{1, 0, 4}, Case{1, 3, 4}, Case{0.5f, 1, 8}, Case{2, 1, 2}, Case{-1, 1, 4}}) {
        Time::setTimeScale(c.timeScale);
        source->SetClip(Clip("c", 1));
        source->SetPitch(c.pitch);
        source->Play();
        Frames(c.framesToEnd - 1);
        EXPECT_TRUE(source->isPlaying()) << c.pitch << " " << c.timeScale;
        EXPECT_NEAR(source->time(), (c.framesToEnd - 1) * kFrame * std::fabs(c.pitch), 1e-5);
        Frames(1);
        EXPECT_FALSE(source->isPlaying()) << c.pitch << " " << c.timeScale;
    }
}

TEST_F(AudioTest, ALoopWrapsAndPlaysUntilStopped) {
    source->SetClip(Clip("loop", 1));
    source->loop = true;
    source->Play();
    Frames(5);
    EXPECT_TRUE(source->isPlaying());
    // Five frames are 1.25 s; less one turn of the 1 s clip, that leaves 0.25.
    EXPECT_NEAR(source->time(), 0.25f, 1e-5);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(AudioTest, OneShotsSoundOverTheClipAndEndOnTheirOwn) {
    source->SetClip(Clip("music", 2));
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(Clip("hit", 0.5f), 0.5f);
    Frames(1);
    source->PlayOneShot(Clip("hit2", 0.5f));
    // hit lasts two frames from the start and ends on the first of these; hit2, begun a frame
    // later, ends on the second. The 2 s clip is then at 0.75 s.
    Frames(2);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    source->PlayOneShot(Clip("last", 0.25f));
    EXPECT_TRUE(source->isPlaying()) << "a one-shot alone counts as playing";
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_THAT(Heard(), ElementsAre("Play music", "PlayOneShot hit", "PlayOneShot hit2", "End hit", "End hit2",
                                     "Stop music", "PlayOneShot last", "End last"));
    const auto& all = AudioEvents::All();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_FLOAT_EQ(all[1].volume, 0.25f) << "a one-shot's volume is the source's times its scale";
}

TEST_F(AudioTest, DisablingDeactivatingOrDestroyingStopsAndADisabledSourceDoesNotStart) {
    source->SetClip(Clip("c", 10));
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Has(LogType::Warning, "Can not play a disabled audio source"));
    source->SetEnabled(true);
    source->Play();
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->gameObject()->SetActive(true);
    source->Play();
    Object::Destroy(source->gameObject());
    // Destruction has taken effect once this frame has run; the fixture's pointer keeps the
    // component readable afterwards.
    Frames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(AudioSource::AllSources().empty());
    int stops = 0;
    for (const auto& e : AudioEvents::All()) stops += e.kind == AudioEventKind::Stop;
    // Disabling, deactivating and destroying give one Stop each; the refused Play gives none.
    EXPECT_EQ(stops, 3);
}

TEST_F(AudioTest, ANewClipStopsTheOldOneAndValuesAreClamped) {
    source->SetClip(Clip("a", 5));
    source->Play();
    source->SetClip(Clip("b", 5));
    EXPECT_FALSE(source->isPlaying());
    source->SetVolume(4);
    EXPECT_FLOAT_EQ(source->volume(), 1);
    source->SetVolume(-1);
    EXPECT_FLOAT_EQ(source->volume(), 0);
    source->SetPitch(9);
    EXPECT_FLOAT_EQ(source->pitch(), 3);
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ResetAppliesAValidConfigurationStopsEverySourceAndRaisesTheNoticeWithFalse) {
    std::vector<bool> notices;
    AudioSettings::AddConfigurationChangedHandler([&](bool changed) { notices.push_back(changed); });
    // The throwing handler sits between the two recorders, so the second recorder proves that the
    // rest still run.
    const int64_t thrower = AudioSettings::AddConfigurationChangedHandler([](bool) { throw std::runtime_error("boom"); });
    AudioSettings::AddConfigurationChangedHandler([&](bool changed) { notices.push_back(changed); });
    source->SetClip(Clip("c", 10));
    source->Play();

    AudioConfiguration bad = AudioSettings::GetConfiguration();
    bad.dspBufferSize = 0;
    EXPECT_FALSE(AudioSettings::Reset(bad));
    bad = AudioSettings::GetConfiguration();
    // There must be at least as many virtual voices as real ones. Starting again from the current
    // configuration makes this the single wrong value.
    bad.numVirtualVoices = bad.numRealVoices - 1;
    EXPECT_FALSE(AudioSettings::Reset(bad));
    // A refused configuration must change nothing: no stop, no notice, no count.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(AudioSettings::resetCount(), 0);

    AudioConfiguration good = AudioSettings::GetConfiguration();
    good.dspBufferSize = 256;
    EXPECT_TRUE(AudioSettings::Reset(good));
    EXPECT_EQ(AudioSettings::GetConfiguration(), good);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_THAT(notices, ElementsAre(false, false)) << "a throwing handler does not stop the others";
    EXPECT_TRUE(log.Contains("boom"));

    AudioSettings::RemoveConfigurationChangedHandler(thrower);
    notices.clear();
    // The argument is passed on to the handlers, so they get true here where Reset gave them
    // false.
    AudioSettings::NotifyConfigurationChanged(true);
    EXPECT_THAT(notices, ElementsAre(true, true));
}
