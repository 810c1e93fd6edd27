#pragma once
// Layered 2D characters on screen.
//
// Live2dModel sits on the root of a character's template: it loads its textures when it
// wakes, its model when it starts, draws after every camera render (the canvas square mapped
// through the object's local-to-world matrix) and plays motion files by name, starting the
// current motion again whenever the queue runs empty, so a single motion repeats.
//
// Live2dPlayer sits on a UI object with a raw image: it owns an orthographic camera
// "Live2dCamera" drawing into a square render texture that the raw image shows, and places one
// character (an instance of a template with a Live2dModel) in front of that camera. A Play or
// UpdateMotion before its start is remembered and carried out when it starts (the motion only
// together with a remembered Play).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Matrix4x4.h"

namespace engine {
class Camera;
class RenderTexture;
class TextAsset;
class Texture2D;
}  // namespace engine
namespace layered2d {
class Model;
class Motion;
class MotionQueue;
}  // namespace layered2d

namespace Orv {

class Live2dModel : public engine::Behaviour {
public:
    Live2dModel();
    ~Live2dModel() override;
    std::string GetTypeName() const override { return "Live2dModel"; }

    // Added to the player's modelPosition when the character is placed.
    engine::Vector3 modelOffset{};
    // The model file.
    std::shared_ptr<engine::TextAsset> mocFile;
    // Logical asset paths of the textures, in texture-number order; empty when not set.
    std::vector<std::string> texturePathes;

    // The motion file at `path` becomes the current motion: a motion loaded before waits for
    // the running one to finish; a new one starts at once (once the model has started). A path
    // that does not load leaves the running motion to finish, not repeated.
    void UpdateMotion(const std::string& path);

    // For checks: what was loaded and what is playing.
    const std::vector<std::shared_ptr<engine::Texture2D>>& textureFiles() const { return m_textureFiles; }
    const std::shared_ptr<layered2d::Model>& model() const { return m_live2DModel; }
    const std::shared_ptr<layered2d::Motion>& motion() const { return m_motion; }
    const layered2d::MotionQueue* motionQueue() const { return m_motionMgr.get(); }
    const engine::Matrix4x4& canvasMatrix() const { return m_live2DCanvasPos; }
    std::size_t cachedMotionCount() const { return m_motionCache.size(); }

protected:
    void Awake() override;
    void Start() override;
    void OnRenderObject() override;

private:
    std::string Where() const;

    std::vector<std::shared_ptr<engine::Texture2D>> m_textureFiles;
    std::shared_ptr<layered2d::Model> m_live2DModel;
    std::shared_ptr<layered2d::Motion> m_motion;
    std::unique_ptr<layered2d::MotionQueue> m_motionMgr;
    engine::Matrix4x4 m_live2DCanvasPos = engine::Matrix4x4::identity();
    std::map<std::string, std::shared_ptr<layered2d::Motion>> m_motionCache;
};

class Live2dPlayer : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Live2dPlayer"; }

    // z of the camera's position; read when the player starts.
    float cameraDepth = -1500;
    // Width and height of the render texture in pixels; read when the player wakes.
    int textureSize = 750;
    // x and y of the camera's position, and the base position of the character.
    engine::Vector3 modelPosition{0, 0, -1335};

    // Shows the character of the template at `path` (the same path keeps the one on show).
    // Before the start it is only remembered. A template without a Live2dModel raises after
    // its instance was made.
    void Play(const std::string& path);
    // Before the start: remembers the name; with a character on show: its UpdateMotion.
    void UpdateMotion(const std::string& path);

    // For checks.
    const std::shared_ptr<engine::Camera>& camera() const { return m_camera; }
    const std::shared_ptr<engine::RenderTexture>& renderTexture() const { return m_renderTexture; }
    const std::shared_ptr<Live2dModel>& model() const { return m_simpleModel; }
    const std::string& lastPath() const { return m_lastLive2dPath; }
    float orthographicSize() const { return m_orthographicSize; }
    bool started() const { return m_start; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::string Where() const;

    float m_orthographicSize = 3.75f;
    bool m_woke = false;  // the wake ran to its end
    std::shared_ptr<engine::Camera> m_camera;
    std::shared_ptr<engine::RenderTexture> m_renderTexture;
    bool m_start = false;
    bool m_playBeforeStart = false;
    std::string m_tempPath;
    std::string m_tmpFileName;
    std::string m_lastLive2dPath;
    std::shared_ptr<Live2dModel> m_simpleModel;
};

}  // namespace Orv
