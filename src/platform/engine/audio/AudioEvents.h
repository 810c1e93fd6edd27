#pragma once
// What the audio system played: one record per start, stop and natural end of a sound, so that
// tests and diagnostics can read what was heard. Main thread only.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

enum class AudioEventKind { Play, PlayOneShot, Stop, End };

const char* AudioEventKindName(AudioEventKind kind);

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    std::string source;  // name of the source's object
    std::string clip;    // name of the clip
    float volume = 1;    // the source's volume (times the scale, for one-shots)
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    int frame = 0;       // Time::frameCount() when it happened
};

class AudioEvents {
public:
    static const std::vector<AudioEvent>& All();
    // At most kCapacity events are held; the oldest half goes when it is reached.
    static constexpr std::size_t kCapacity = 4096;
    static void Record(AudioEvent event);
    static void Clear();
};

}  // namespace engine
