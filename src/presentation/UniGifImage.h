#pragma once
// An animated GIF on a raw UI image. A load (a text asset of the content bundles, or an
// address: "http..." as it is, anything else below the streaming-assets folder) decodes the
// file across frames into one texture per frame; playback then shows the frames with their
// own delays on the scaled clock, a counted number of times or endlessly. The component owns
// the frame textures. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/assets/Texture2D.h"
#include "gif/GifTextures.h"

namespace engine::ui {
class RawImage;
}
namespace gif {
class GifAspectFitter;
}

class UniGifImage : public engine::Behaviour {
public:
    enum class State { None = 0, Loading = 1, Ready = 2, Playing = 3, Pause = 4 };

    std::string GetTypeName() const override { return "UniGifImage"; }

    std::shared_ptr<engine::ui::RawImage> m_rawImage;
    std::shared_ptr<gif::GifAspectFitter> m_imgAspectCtrl;
    engine::FilterMode m_filterMode = engine::FilterMode::Point;
    engine::TextureWrapMode m_wrapMode = engine::TextureWrapMode::Clamp;
    bool m_loadOnStart = false;
    std::optional<std::string> m_loadOnStartBundlePath;
    bool m_rotateOnLoading = false;
    bool m_outputDebugLog = false;
    std::vector<gif::GifTexture> m_gifTextureList;
    float m_delayTime = 0;
    int m_gifTextureIndex = 0;
    int m_nowLoopCount = 0;

    State nowState() const { return m_nowState; }
    int loopCount() const { return m_loopCount; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    void SetGifFromAssetbundle(const std::optional<std::string>& bundle, bool autoPlay);
    void SetGifFromUrl(const std::optional<std::string>& url, bool autoPlay);
    std::shared_ptr<engine::IEnumerator> SetGifFromAssetbundleCoroutine(const std::optional<std::string>& bundle,
                                                                        bool autoPlay);
    std::shared_ptr<engine::IEnumerator> SetGifFromUrlCoroutine(const std::optional<std::string>& url, bool autoPlay);

    void Clear();
    void Play();
    void Stop();
    void Pause();
    void Resume();

    // Registers the component type for templates (once).
    static void RegisterType();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Coroutine BundleRoutine(std::optional<std::string> bundle, bool autoPlay);
    engine::Coroutine UrlRoutine(std::optional<std::string> url, bool autoPlay);
    // The two checks every load makes first; true when the load goes on (state Loading).
    bool BeginLoad(const std::optional<std::string>& what, const char* nothing);
    // The decoder's routine on the bytes; it finishes after the completion.
    std::shared_ptr<engine::IEnumerator> Decode(std::vector<uint8_t> bytes, bool autoPlay);
    void OnDecoded(std::optional<std::vector<gif::GifTexture>> frames, int loopCount, int width, int height,
                   bool autoPlay);
    void Show(int index);

    State m_nowState = State::None;
    int m_loopCount = 0;
    int m_width = 0;
    int m_height = 0;
};
