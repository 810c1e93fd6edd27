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
void AudioEvents::Record(AudioEvent event) {
    // Only the latest events are kept, so a long-running game does not grow the log.
    auto& log = Log();
    if (log.size() >= kCapacity) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kCapacity / 2));
    log.push_back(std::move(event));
}
void AudioEvents::Clear() { Log().clear(); }

}  // namespace engine
