#pragma once
// A layered 2D character model: a canvas (its size in canvas units), numbered texture slots
// (one per layer) and named parameters, each with a default and a range, that motions drive.
// Nothing is drawn headless: Draw records the matrix, the textures by number and a count, so
// the code placing a character can be checked.
//
// The model file is JSON:
//   {"canvas": {"width": 1024, "height": 2048}, "textureCount": 2,
//    "parameters": [{"id": "ANGLE_X", "default": 0, "min": -30, "max": 30}, ...]}
// Counts are capped (kMaxTextures, kMaxParameters) before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Matrix4x4.h"
#include "engine/assets/Texture.h"

namespace layered2d {

// Ready for model loading; called each time a model starts. Counts the calls.
void Initialise();
int initialiseCount();

struct Parameter {
    std::string id;
    float defaultValue = 0;
    float minValue = 0;
    float maxValue = 0;
};

class Model {
public:
    static constexpr int kMaxTextures = 64;
    static constexpr std::size_t kMaxParameters = 1024;

    // Null, with the reason in `error`, when the bytes are not a model file of this form.
    static std::shared_ptr<Model> Load(const uint8_t* data, std::size_t size, std::string* error = nullptr);
    static std::shared_ptr<Model> Load(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
        return Load(bytes.data(), bytes.size(), error);
    }

    float canvasWidth() const { return m_canvasWidth; }
    float canvasHeight() const { return m_canvasHeight; }
    int textureCount() const { return static_cast<int>(m_textures.size()); }
    const std::vector<Parameter>& parameters() const { return m_parameters; }

    // False (nothing set) for a number outside the model's slots.
    bool SetTexture(int number, std::shared_ptr<engine::Texture> texture);
    std::shared_ptr<engine::Texture> texture(int number) const;

    // The parameter's current value; 0 for an unknown id.
    float GetParameter(const std::string& id) const;
    // Held to the parameter's range; false for an unknown id.
    bool SetParameter(const std::string& id, float value);
    bool HasParameter(const std::string& id) const { return m_index.count(id) != 0; }

    // The matrix from canvas units to world space that the next draw uses.
    void SetMatrix(const engine::Matrix4x4& m) { m_matrix = m; }
    const engine::Matrix4x4& matrix() const { return m_matrix; }

    // Brings the model up to its current parameters (the values a draw shows).
    void Update();
    // Records what was drawn: the matrix set before, the textures by number, the parameters
    // of the last update.
    void Draw();

    struct DrawRecord {
        engine::Matrix4x4 matrix;
        std::vector<std::shared_ptr<engine::Texture>> textures;
        std::unordered_map<std::string, float> values;
    };
    int updateCount() const { return m_updateCount; }
    int drawCount() const { return m_drawCount; }
    // The last draw; empty before the first.
    const DrawRecord& lastDraw() const { return m_lastDraw; }

private:
    float m_canvasWidth = 0;
    float m_canvasHeight = 0;
    std::vector<std::shared_ptr<engine::Texture>> m_textures;
    std::vector<Parameter> m_parameters;
    std::vector<float> m_values;
    std::vector<float> m_shown;  // the values as of the last update
    std::unordered_map<std::string, std::size_t> m_index;
    engine::Matrix4x4 m_matrix = engine::Matrix4x4::identity();
    int m_updateCount = 0;
    int m_drawCount = 0;
    DrawRecord m_lastDraw;
};

}  // namespace layered2d
