#include "AudioEvents.h"

namespace engine {

namespace {
std::vector<AudioEvent>& Log() {
    static std::vector<AudioEvent> events;
    return events;
}
}  // namespace

const char* AudioEventKindName(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play: return "Play";
        case AudioEventKind::PlayOneShot: return "PlayOneShot";
        case AudioEventKind::Stop: return "Stop";
        case AudioEventKind::End: return "End";
    }
    return "?";
}

const std::vector<AudioEvent>& AudioEvents::All() { return Log(); }
void AudioEvents::Record(AudioEvent event) { Log().push_back(std::move(event)); }
void AudioEvents::Clear() { Log().clear(); }

}  // namespace engine
