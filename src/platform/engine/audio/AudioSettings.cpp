/*
 * Holds one configuration, a reset count and the change handlers in a single state made on first
 * use. A reset checks the new values, stores them, stops the live sources and then raises the
 * notice, in that order. A device change raises the same notice without touching the configuration
 * or the sources.
 */
#include "AudioSettings.h"

#include <string>
#include <utility>

#include "../Debug.h"
#include "../HandlerList.h"
#include "AudioSource.h"

namespace engine {

namespace {
struct AudioState {
    AudioConfiguration config;
    int resets = 0;
    HandlerList<void(bool)> handlers;
};
AudioState& S() {
    static AudioState s;
    return s;
}

// Gives the text of the first broken rule, or null when the configuration can be applied.
const char* Fault(const AudioConfiguration& c) {
    if (c.dspBufferSize <= 0) return "the DSP buffer size must be positive";
    if (c.sampleRate <= 0) return "the sample rate must be positive";
    if (c.numRealVoices <= 0) return "the real voice count must be positive";
    if (c.numVirtualVoices < c.numRealVoices) return "the virtual voice count must be at least the real voice count";
    // An enum can be cast from any integer, so the range is tested on the number.
    const int mode = static_cast<int>(c.speakerMode);
    if (mode < 1 || mode > 7) return "unknown speaker mode";
    return nullptr;
}
}  // namespace

AudioConfiguration AudioSettings::GetConfiguration() { return S().config; }

bool AudioSettings::Reset(const AudioConfiguration& config) {
    if (const char* fault = Fault(config)) {
        Debug::LogError(std::string("AudioSettings.Reset: ") + fault);
        return false;
    }
    // Stored before the handlers run, so one that calls GetConfiguration sees the new values.
    S().config = config;
    ++S().resets;
    for (const auto& source : AudioSource::AllSources()) source->Stop();
    NotifyConfigurationChanged(false);
    return true;
}

int AudioSettings::resetCount() { return S().resets; }

int64_t AudioSettings::AddConfigurationChangedHandler(ConfigurationHandler handler) {
    return S().handlers.Add(std::move(handler));
}

void AudioSettings::RemoveConfigurationChangedHandler(int64_t token) { S().handlers.Remove(token); }

void AudioSettings::NotifyConfigurationChanged(bool deviceWasChanged) { S().handlers.Raise(deviceWasChanged); }

}  // namespace engine
