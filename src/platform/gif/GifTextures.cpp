/*
 * Runs a Decoder from the engine's routine loop and turns its pictures into counted textures. Each
 * MoveNext gives the decoder one step and collects the finished pictures in m_frames; once the
 * decoder has stopped, Finish passes the list to the callback. Ownership follows m_frames: what is
 * still in it when the routine dies is destroyed, what was swapped out belongs to the receiver.
 */
#include "GifTextures.h"

#include <atomic>
#include <utility>

#include "engine/Debug.h"

namespace gif {

namespace {
// Relaxed order is enough here, since the number guards no other data.
std::atomic<int> g_liveFrames{0};
}  // namespace

FrameTexture::FrameTexture(int width, int height, std::vector<uint8_t> rgba)
    : engine::Texture2D(width, height, std::move(rgba)) {
    g_liveFrames.fetch_add(1, std::memory_order_relaxed);
}

// A texture destroyed through the engine was already subtracted in OnObjectDestroy, so only one
// that was merely released is subtracted here. Without the test it would count twice.
FrameTexture::~FrameTexture() {
    if (!IsDestroyed()) g_liveFrames.fetch_sub(1, std::memory_order_relaxed);
}

int FrameTexture::LiveCount() { return g_liveFrames.load(std::memory_order_relaxed); }

void FrameTexture::OnObjectDestroy() {
    g_liveFrames.fetch_sub(1, std::memory_order_relaxed);
    engine::Texture2D::OnObjectDestroy();
}

namespace {

class TextureListRoutine : public engine::IEnumerator {
public:
    TextureListRoutine(std::vector<uint8_t> bytes, TextureListCallback cb, engine::FilterMode filter,
                       engine::TextureWrapMode wrap, bool log, uint64_t perStep, Limits limits)
        : m_decoder(std::move(bytes), limits), m_callback(std::move(cb)), m_filter(filter), m_wrap(wrap), m_log(log),
          m_perStep(perStep) {}

    ~TextureListRoutine() override { DestroyFrames(); }

    bool MoveNext() override {
        if (m_finished) return false;
        if (m_decoder.status() == Decoder::Status::Running) {
            m_decoder.Step(m_perStep);
            TakeFrames();
        }
        // The first step only decodes: the result is handed over in a later frame.
        if (m_decoder.status() == Decoder::Status::Running || m_steps++ == 0) return true;
        Finish();
        return false;
    }
    engine::Yield Current() const override { return m_finished ? engine::Yield{} : engine::Yield::NextFrame(); }
    void Reset() override {}

private:
    // Runs after each step, whatever its result, so pictures finished before a failure become
    // textures too and Finish has to destroy them.
    void TakeFrames() {
        for (Frame& f : m_decoder.TakeFrames()) {
            std::shared_ptr<engine::Texture2D> tex = std::make_shared<FrameTexture>(m_decoder.width(), m_decoder.height(), std::move(f.rgba));
            tex->filterMode = m_filter;
            tex->wrapMode = m_wrap;
            m_frames.push_back(GifTexture{std::move(tex), f.delaySeconds});
        }
    }

    void DestroyFrames() {
        for (GifTexture& f : m_frames)
            if (f.texture2d) engine::Object::DestroyImmediate(f.texture2d);
        m_frames.clear();
    }

    void Finish() {
        // The flag is set and the callback moved out before anything is called, so a MoveNext made
        // from inside the callback returns false and cannot deliver twice.
        m_finished = true;
        auto cb = std::move(m_callback);
        m_callback = nullptr;
        if (m_decoder.status() == Decoder::Status::Done) {
            if (m_log)
                engine::Debug::Log("GIF decoded: " + std::to_string(m_frames.size()) + " frames, " +
                                   std::to_string(m_decoder.width()) + " x " + std::to_string(m_decoder.height()) +
                                   ", loop count " + std::to_string(m_decoder.loopCount()) + ".");
            std::vector<GifTexture> frames;
            // Emptying m_frames first keeps the destructor from destroying textures that the
            // callback now owns. With no callback nobody would take them, so they are destroyed at
            // once.
            frames.swap(m_frames);
            if (cb) cb(std::move(frames), m_decoder.loopCount(), m_decoder.width(), m_decoder.height());
            else
                for (GifTexture& f : frames) engine::Object::DestroyImmediate(f.texture2d);
            return;
        }
        if (m_log) engine::Debug::LogWarning("GIF decoding failed: " + m_decoder.error());
        DestroyFrames();
        if (cb) cb(std::nullopt, 0, 0, 0);
    }

    Decoder m_decoder;
    TextureListCallback m_callback;
    engine::FilterMode m_filter;
    engine::TextureWrapMode m_wrap;
    bool m_log;
    uint64_t m_perStep;
    int m_steps = 0;
    bool m_finished = false;
    std::vector<GifTexture> m_frames;
};

}  // namespace

std::shared_ptr<engine::IEnumerator> GetTextureListCoroutine(std::vector<uint8_t> bytes, TextureListCallback callback,
                                                             engine::FilterMode filterMode, engine::TextureWrapMode wrapMode,
                                                             bool outputDebugLog, uint64_t pixelsPerStep, Limits limits) {
    return std::make_shared<TextureListRoutine>(std::move(bytes), std::move(callback), filterMode, wrapMode,
                                                outputDebugLog, pixelsPerStep, limits);
}

}  // namespace gif
