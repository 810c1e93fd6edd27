#pragma once
// The audio system's configuration and its change notice. The output device is simulated: the
// player or a test reports a device change with NotifyConfigurationChanged(true); Reset applies
// a new configuration, which restarts the audio system: every source stops, and the notice is
// raised with false before Reset returns. Main thread only.
#include <cstdint>
#include <functional>

namespace engine {

enum class AudioSpeakerMode { Mono = 1, Stereo = 2, Quad = 3, Surround = 4, Mode5point1 = 5, Mode7point1 = 6, Prologic = 7 };

struct AudioConfiguration {
    AudioSpeakerMode speakerMode = AudioSpeakerMode::Stereo;
    int dspBufferSize = 1024;  // samples per mixing block
    int sampleRate = 48000;
    int numRealVoices = 32;
    int numVirtualVoices = 512;

    bool operator==(const AudioConfiguration&) const = default;
};

class AudioSettings {
public:
    using ConfigurationHandler = std::function<void(bool deviceWasChanged)>;

    static AudioConfiguration GetConfiguration();
    // Applies the configuration and restarts the audio system. False, with an error line and
    // nothing changed, when a value is out of range (a non-positive buffer size, sample rate or
    // voice count, or fewer virtual than real voices).
    static bool Reset(const AudioConfiguration& config);
    // Resets applied so far (diagnostics, tests).
    static int resetCount();

    // The configuration-change notice: handlers run in the order added; one that throws is
    // logged by the engine and the rest still run.
    static int64_t AddConfigurationChangedHandler(ConfigurationHandler handler);
    static void RemoveConfigurationChangedHandler(int64_t token);
    // Raises the notice: true when the output device changed, false after a reset.
    static void NotifyConfigurationChanged(bool deviceWasChanged);
};

}  // namespace engine
