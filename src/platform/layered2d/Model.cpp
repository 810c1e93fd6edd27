/*
 * Builds a model from its JSON description and keeps the state that a draw would show. Parameter
 * values pass through two stages: SetParameter changes m_values, Update copies them to m_shown,
 * and Draw records m_shown. The lists m_parameters, m_values and m_shown run in parallel, and
 * m_index maps an id to its position in all three, so they must keep the same length and order.
 */
#include "Model.h"

#include <algorithm>

#include "Json.h"

namespace layered2d {

namespace {
int g_initialised = 0;
}  // namespace

void Initialise() { ++g_initialised; }
int initialiseCount() { return g_initialised; }

std::shared_ptr<Model> Model::Load(const uint8_t* data, std::size_t size, std::string* error) {
    const auto j = detail::ParseFile(data, size, "the model file", error);
    if (j.is_discarded()) return nullptr;
    // The model is only returned at the very end, so a failure at any point drops the half-built
    // one and the caller never sees it.
    auto fail = [&](const std::string& text) {
        detail::SetError(error, "the model file: " + text);
        return nullptr;
    };
    auto model = std::shared_ptr<Model>(new Model());
    auto canvas = j.find("canvas");
    if (canvas == j.end() || !canvas->is_object()) return fail("\"canvas\" must be an object with a width and a height");
    // The sizes are tested after they were narrowed to float, so a positive number too small for a
    // float, such as 1e-60, has become 0 and is refused.
    if (!detail::Number(*canvas, "width", model->m_canvasWidth) || !detail::Number(*canvas, "height", model->m_canvasHeight) ||
        !(model->m_canvasWidth > 0) || !(model->m_canvasHeight > 0))
        return fail("the canvas width and height must be positive numbers");

    int textures = 0;
    if (auto t = j.find("textureCount"); t != j.end()) {
        // The range is checked on the 64-bit value, before the cast to int could cut it. A number
        // written as 2.0 is not an integer to the parser and is refused.
        if (!t->is_number_integer() || t->get<int64_t>() < 0 || t->get<int64_t>() > kMaxTextures)
            return fail("\"textureCount\" must be a whole number from 0 to " + std::to_string(kMaxTextures));
        textures = static_cast<int>(t->get<int64_t>());
    }

    // Stands in for a missing list and must outlive the reference below; a model without
    // parameters is valid.
    const nlohmann::json none = nlohmann::json::array();
    auto params = j.find("parameters");
    const nlohmann::json& list = params == j.end() ? none : *params;
    if (!list.is_array()) return fail("\"parameters\" must be a list");
    if (list.size() > kMaxParameters) return fail("more than " + std::to_string(kMaxParameters) + " parameters");

    model->m_textures.resize(static_cast<std::size_t>(textures));
    model->m_parameters.reserve(list.size());
    for (const auto& p : list) {
        Parameter param;
        auto id = p.is_object() ? p.find("id") : p.end();
        if (!p.is_object() || id == p.end() || !id->is_string() || id->get_ref<const std::string&>().empty())
            return fail("each parameter needs an \"id\" text");
        param.id = id->get<std::string>();
        if (!detail::Number(p, "min", param.minValue) || !detail::Number(p, "max", param.maxValue) ||
            !(param.minValue <= param.maxValue))
            return fail("parameter '" + param.id + "' needs numbers \"min\" <= \"max\"");
        if (!detail::Number(p, "default", param.defaultValue)) param.defaultValue = 0;
        // A missing default counts as 0 and is then pulled into the range: with min 5 and max 10
        // the parameter starts at 5.
        param.defaultValue = std::clamp(param.defaultValue, param.minValue, param.maxValue);
        // The size before the push is the position this parameter is about to take. A repeated id
        // fails the whole file, since the index can hold only one position for it.
        if (!model->m_index.emplace(param.id, model->m_parameters.size()).second)
            return fail("parameter '" + param.id + "' is listed twice");
        model->m_parameters.push_back(std::move(param));
    }
    for (const auto& p : model->m_parameters) model->m_values.push_back(p.defaultValue);
    // Lets a Draw made before the first Update show the defaults.
    model->m_shown = model->m_values;
    return model;
}

// A null texture is accepted and empties the slot.
bool Model::SetTexture(int number, std::shared_ptr<engine::Texture> texture) {
    if (number < 0 || number >= textureCount()) return false;
    m_textures[static_cast<std::size_t>(number)] = std::move(texture);
    return true;
}

std::shared_ptr<engine::Texture> Model::texture(int number) const {
    if (number < 0 || number >= textureCount()) return nullptr;
    return m_textures[static_cast<std::size_t>(number)];
}

float Model::GetParameter(const std::string& id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? 0.0f : m_values[it->second];
}

bool Model::SetParameter(const std::string& id, float value) {
    auto it = m_index.find(id);
    // NaN is refused because clamp would let it through. Infinities pass and end at a limit; in a
    // range of -30 to 30, a value of 45 is stored as 30 and still returns true.
    if (it == m_index.end() || std::isnan(value)) return false;
    const Parameter& p = m_parameters[it->second];
    m_values[it->second] = std::clamp(value, p.minValue, p.maxValue);
    return true;
}

// Until this runs, GetParameter already returns a newly set value while Draw still records the old
// one.
void Model::Update() {
    m_shown = m_values;
    ++m_updateCount;
}

void Model::Draw() {
    ++m_drawCount;
    m_lastDraw.matrix = m_matrix;
    // The matrix and textures are taken as they are now, without waiting for an Update. The copied
    // pointers keep these textures alive until the next draw replaces them.
    m_lastDraw.textures = m_textures;
    m_lastDraw.values.clear();
    for (std::size_t i = 0; i < m_parameters.size(); ++i) m_lastDraw.values[m_parameters[i].id] = m_shown[i];
}

}  // namespace layered2d
