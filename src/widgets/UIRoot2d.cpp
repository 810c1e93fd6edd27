/*
 * Registers the UI root, runs delayed callbacks and saves the screen, and passes camera border
 * settings on to the CameraSize on the same object. Awake stores the instance that GetInstance
 * returns, or searches for again once it is gone. The timers and the capture are coroutines:
 * public methods start them, and the helpers in the unnamed namespace do the waiting and end with
 * the callback. A capture that fails logs the reason and ends without it.
 */
#include "UIRoot2d.h"

#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Screen.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "files/AtomicFile.h"
#include "widgets/CameraSize.h"

namespace Orv {

// This shared pointer can outlast the engine's destruction of the object, so GetInstance tests
// IsAlive and not just for null.
std::shared_ptr<UIRoot2d> UIRoot2d::m_s_instance;

namespace {

void KeepAcrossLoads(const std::shared_ptr<engine::Component>& c) {
    if (engine::IsAlive(c)) engine::DontDestroyOnLoad(c->gameObject());
}

// The arguments are taken by value because the coroutine resumes after its caller has returned,
// when a reference could dangle.
engine::Coroutine AfterSeconds(float seconds, Std::Action0::Ptr callback) {
    co_yield engine::Yield::Seconds(seconds);
    engine::InvokeIfSet(callback);
}

engine::Coroutine AfterEndOfFrames(int32_t n, Std::Action0::Ptr callback) {
    // With n = 2 the routine yields twice and then calls back; with 0 or a negative n it calls
    // back without yielding.
    for (int32_t i = 0; i < n; ++i) co_yield engine::Yield::EndOfFrame();
    engine::InvokeIfSet(callback);
}

engine::Coroutine AfterFixedSteps(int32_t n, Std::Action0::Ptr callback) {
    for (int32_t i = 0; i < n; ++i) co_yield engine::Yield::FixedUpdate();
    engine::InvokeIfSet(callback);
}

void CaptureFailed(const std::string& path, const std::string& why) {
    engine::Debug::LogError("UIRoot2d.CaptureScreen: cannot write " + path + ": " + why);
}

engine::Coroutine Capture(std::string path, Std::Action0::Ptr callback) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at a link itself and not at its target, so a link to a folder passes
    // the folder test and the removal below takes the link alone.
    const auto status = fs::symlink_status(path, ec);
    if (fs::is_directory(status)) {
        CaptureFailed(path, "it is a folder");
        co_return;
    }
    // The old file goes before anything is captured, so after a later failure no earlier picture
    // can be mistaken for the new one.
    if (fs::exists(status) && !fs::remove(path, ec)) {
        CaptureFailed(path, "the file there cannot be deleted: " + ec.message());
        co_return;
    }
    // The pixels can be read once the frame has been drawn. The screen size is taken after this
    // wait too, so that it matches the frame being read.
    co_yield engine::Yield::EndOfFrame();

    const int w = engine::Screen::width(), h = engine::Screen::height();
    auto texture = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
    texture->ReadPixels(engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    texture->Apply();
    // Waiting here puts the encoding in a later frame than the pixel read, so their costs do not
    // add up in one.
    co_yield engine::Yield::EndOfFrame();

    const std::vector<uint8_t> png = texture->EncodeToPNG();
    // From here on just the encoded bytes are needed, so the texture reference is dropped before
    // the file is written.
    texture.reset();
    if (png.empty()) {
        CaptureFailed(path, "the screen does not encode as PNG");
        co_return;
    }
    try {
        AtomicFileWriter out(path);
        out.Write(png.data(), png.size());
        out.Commit();
    } catch (const std::exception& e) {
        // A writer exception becomes a log entry here and does not leave the coroutine.
        CaptureFailed(path, e.what());
        co_return;
    }
    co_yield engine::Yield::EndOfFrame();
    engine::InvokeIfSet(callback);
}

}  // namespace

std::shared_ptr<UIRoot2d> UIRoot2d::GetInstance() {
    // A destroyed root counts as absent and starts a new search; the second test covers a search
    // that finds nothing.
    if (!engine::IsAlive(m_s_instance)) m_s_instance = engine::FindObjectOfType<UIRoot2d>();
    return engine::IsAlive(m_s_instance) ? m_s_instance : nullptr;
}

void UIRoot2d::Awake() {
    // A root that wakes later replaces the one registered before it.
    m_s_instance = std::static_pointer_cast<UIRoot2d>(shared_from_this());
    engine::DontDestroyOnLoad(gameObject());
    KeepAcrossLoads(uiCamera);
    KeepAcrossLoads(eventSystem);
}

engine::Vector2 UIRoot2d::ReferenceResolution() const {
    auto scaler = GetComponent<engine::CanvasScaler>();
    return scaler ? scaler->referenceResolution : engine::Vector2{0, 0};
}

std::shared_ptr<CameraSize> UIRoot2d::Sizer() const { return GetComponent<CameraSize>(); }

void UIRoot2d::SetBlack(bool on) {
    if (engine::IsAlive(black)) black->SetActive(on);
}

void UIRoot2d::EnableCameraBlackEdge(bool left, bool top) {
    auto sizer = Sizer();
    if (!sizer) return;
    engine::Debug::Log(std::string("EnableLeft:") + (left ? "True" : "False"));
    engine::Debug::Log(std::string("EnableTop:") + (top ? "True" : "False"));
    // Both flags are stored before the single resize call, so it runs with the new pair and not
    // with one old value.
    sizer->enableLeftRightBlackEdge = left;
    sizer->enableTopBottomBlackEdge = top;
    sizer->ResizeOrthographicSize();
}

void UIRoot2d::SetFieldOfView(float degrees) {
    if (auto sizer = Sizer()) sizer->SetFieldOfView(degrees);
}

void UIRoot2d::DisplayBlackImage(bool left, bool top) {
    auto sizer = Sizer();
    if (!sizer) return;
    sizer->DisplayLeftImage(left);
    sizer->DisplayTopImage(top);
}

void UIRoot2d::WaitForSecondCallBack(float seconds, Std::Action0::Ptr callback) {
    StartCoroutine(AfterSeconds(seconds, std::move(callback)));
}

void UIRoot2d::WaitForEndFrameCallBack(int32_t n, Std::Action0::Ptr callback) {
    StartCoroutine(AfterEndOfFrames(n, std::move(callback)));
}

void UIRoot2d::WaitForFixedUpdateCallBack(int32_t n, Std::Action0::Ptr callback) {
    StartCoroutine(AfterFixedSteps(n, std::move(callback)));
}

void UIRoot2d::SetDebugMode(const std::optional<std::string>& mark) {
    // mark is tested before it is read, so nil hides the console just as "0" does.
    if (engine::IsAlive(debugConsole)) debugConsole->SetActive(mark && *mark == "1");
}

void UIRoot2d::CaptureScreen(const std::string& fileName, Std::Action0::Ptr callback) {
    // The full path is built now and copied into the routine, which can outlive the string behind
    // fileName.
    const std::string path = (std::filesystem::path(engine::Application::persistentDataPath()) / fileName).string();
    StartCoroutine(Capture(path, std::move(callback)));
}

}  // namespace Orv
