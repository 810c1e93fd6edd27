/*
 * Saves a set number of frames from a camera's target texture as PNG files. Awake finds the
 * camera, makes a matching texture to read into, picks an unused folder and fixes the frame step;
 * m_ready is set only when all of that worked, and without it LateUpdate does nothing. Each
 * LateUpdate starts a coroutine that waits for the end of the frame and then calls CaptureFrame,
 * which reads, encodes, writes and counts. Once the count reaches framesToCapture, `done` stops
 * further captures.
 */
#include "widgets/TransparentBackgroundScreenshotRecorder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture2D.h"
#include "files/AtomicFile.h"

namespace fs = std::filesystem;

namespace Orv {

namespace {

// Both parameters are taken by value because the coroutine outlives the call that starts it, and
// references would dangle after the wait. The weak pointer keeps a waiting coroutine from
// prolonging the recorder's life.
engine::Coroutine AtEndOfFrame(std::weak_ptr<TransparentBackgroundScreenshotRecorder> recorder,
                               std::function<void(TransparentBackgroundScreenshotRecorder&)> step) {
    co_yield engine::Yield::EndOfFrame();
    // The pointer can still lock after the engine has destroyed the component, hence the second
    // test.
    if (auto self = recorder.lock(); engine::IsAlive(self)) step(*self);
}

std::string ShotPath(const std::string& folder, int32_t frame) {
    char name[32];
    // Pads to four digits, so frame 7 becomes "0007 shot.png" and names sort in frame order up to
    // 9999; larger numbers simply grow longer and still fit the buffer.
    std::snprintf(name, sizeof name, "%04d shot.png", static_cast<int>(frame));
    return folder + "/" + name;
}

}  // namespace

void TransparentBackgroundScreenshotRecorder::Awake() {
    const std::string who = gameObject() ? gameObject()->GetName() : std::string();
    renderCamera = GetComponent<engine::Camera>();
    renderTexture = renderCamera ? renderCamera->targetTexture() : nullptr;
    if (!renderCamera || !engine::IsAlive(renderTexture)) {
        engine::Debug::LogError("TransparentBackgroundScreenshotRecorder on '" + who +
                                "' needs a camera with a target render texture");
        return;
    }
    originalTimescaleTime = engine::Time::timeScale();
    width = renderTexture->width();
    height = renderTexture->height();
    // Has the render texture's size, so one read covers the whole picture, and an alpha channel,
    // which carries the transparency into the PNG.
    outputTexture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGBA32, false);
    folderName = folderBaseName;
    std::error_code ec;
    // Takes the first free name: if "Screenshots" and "Screenshots1" exist, the result is
    // "Screenshots2". An error while checking counts as not existing and ends the search.
    for (int n = 1; fs::exists(folderName, ec); ++n) folderName = folderBaseName + std::to_string(n);
    fs::create_directories(folderName, ec);
    if (ec) {
        engine::Debug::LogError("TransparentBackgroundScreenshotRecorder: cannot make the folder " + folderName + ": " +
                                ec.message());
        return;
    }
    // Comes after every step that can fail, so a failed setup leaves the game's clocks alone.
    engine::Time::setCaptureFramerate(frameRate);
    m_ready = true;
}

void TransparentBackgroundScreenshotRecorder::LateUpdate() {
    if (!m_ready) return;
    if (done) {
        // The editor would pause here; there is none, so only the line is written.
        engine::Debug::Log("Complete! " + std::to_string(renderFrame) +
                           " videoframes rendered. File names are 0 indexed)");
        return;
    }
    StartCoroutine(AtEndOfFrame(std::static_pointer_cast<TransparentBackgroundScreenshotRecorder>(shared_from_this()),
                                [](TransparentBackgroundScreenshotRecorder& r) { r.CaptureFrame(); }));
}

void TransparentBackgroundScreenshotRecorder::CaptureFrame() {
    // Checked again here because the state may have changed between LateUpdate and the end of the
    // frame.
    if (renderFrame >= framesToCapture || !engine::IsAlive(renderTexture) || !outputTexture) return;
    const auto previous = engine::RenderTexture::active();
    // ReadPixels reads from the active render texture, so the camera's is made active for the read
    // and the earlier one is put back for whatever draws next.
    engine::RenderTexture::SetActive(renderTexture);
    outputTexture->ReadPixels(engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
    engine::RenderTexture::SetActive(previous);
    const std::string path = ShotPath(folderName, renderFrame);
    const std::vector<uint8_t> png = outputTexture->EncodeToPNG();
    try {
        // Thrown so that a failed encoding ends in the same log line as a failed write.
        if (png.empty()) throw std::runtime_error("the frame does not encode as PNG");
        AtomicFileWriter out(path);
        out.Write(png.data(), png.size());
        out.Commit();
    } catch (const std::exception& e) {
        engine::Debug::LogError("TransparentBackgroundScreenshotRecorder: cannot write " + path + ": " + e.what());
    }
    // Counts failed frames too, so the recording ends after framesToCapture attempts, and a frame
    // that does not encode leaves a gap in the numbering.
    ++renderFrame;
    engine::Debug::Log("Rendered frame " + std::to_string(renderFrame));
    // With 24 frames to capture, the files run from 0000 to 0023 and this becomes true after the
    // last.
    if (renderFrame >= framesToCapture) done = true;
}

void RegisterScreenshotRecorderType() {
    engine::ComponentRegistry::Register<TransparentBackgroundScreenshotRecorder>("TransparentBackgroundScreenshotRecorder")
        .Field("folderBaseName", &TransparentBackgroundScreenshotRecorder::folderBaseName)
        .Field("frameRate", &TransparentBackgroundScreenshotRecorder::frameRate)
        .Field("framesToCapture", &TransparentBackgroundScreenshotRecorder::framesToCapture);
}

}  // namespace Orv
