// The records of "mapObject.json" and the server file, and their vector and rectangle texts.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "presentation/MapObjectScript.h"

namespace Orv {

namespace {

using Json = nlohmann::ordered_json;

// The buffer is ample for the one or two digits used here: the largest float needs 39 digits
// before the point, plus a sign, the point and the decimals.
std::string Fixed(float v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
    return buf;
}

std::optional<float> Decimal(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    float v = 0;
    // The fixed format refuses exponents: "1e3" stops at the 'e' and fails the end test. The last
    // condition also turns away "inf" and "nan", which from_chars would accept.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A missing key and a value of another type both give an empty string, so one bad field does not
// reject its record. The integer and boolean readers below follow the same rule with 0 and false.
std::string StringField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int32_t IntField(const Json& j, const char* key) {
    auto it = j.find(key);
    // A number written with a fraction, even 3.0, is not an integer to the JSON library and reads
    // as 0.
    if (it == j.end() || !it->is_number_integer()) return 0;
    const auto v = it->get<int64_t>();
    return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int32_t>(v) : 0;
}

bool BoolField(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// One decimal is kept, so (1, 2.5, -3) becomes "(1.0, 2.5, -3.0)" and finer detail is lost when
// ParseVectorText reads the text back.
std::string VectorText(const engine::Vector3& v) {
    return "(" + Fixed(v.x, 1) + ", " + Fixed(v.y, 1) + ", " + Fixed(v.z, 1) + ")";
}

engine::Vector3 ParseVectorText(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != '(' && c != ')') t += c;
    std::vector<std::string_view> pieces;
    std::string_view rest(t);
    while (true) {
        const auto comma = rest.find(',');
        pieces.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Fewer than three pieces, or one that is not a number, gives a default vector as a whole, not
    // a partly filled one. Pieces after the third are ignored.
    if (pieces.size() < 3) return {};
    auto x = Decimal(pieces[0]), y = Decimal(pieces[1]), z = Decimal(pieces[2]);
    if (!x || !y || !z) return {};
    return {*x, *y, *z};
}

std::string RectText(const engine::Rect& r) {
    return "(x:" + Fixed(r.x, 2) + ", y:" + Fixed(r.y, 2) + ", width:" + Fixed(r.width, 2) +
           ", height:" + Fixed(r.height, 2) + ")";
}

std::optional<MapObjectData> ReadMapObjectData(const std::string& text) {
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // line turns into nullopt.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto list = doc.find("mapObjects");
    if (list == doc.end() || !list->is_array()) return std::nullopt;
    MapObjectData data;
    for (const auto& e : *list) {
        if (!e.is_object()) {
            // A null entry holds the place, so the records after it keep their index in the file.
            // WriteMapObjectData leaves such entries out, and writing the data back therefore
            // closes the gap.
            data.mapObjects.push_back(nullptr);
            continue;
        }
        auto o = std::make_shared<MapObject>();
        o->on = StringField(e, "on");
        o->tn = StringField(e, "tn");
        o->lp = StringField(e, "lp");
        o->lr = StringField(e, "lr");
        o->ls = StringField(e, "ls");
        o->so = IntField(e, "so");
        o->af = BoolField(e, "af");
        o->mi = IntField(e, "mi");
        data.mapObjects.push_back(std::move(o));
    }
    return data;
}

std::string WriteMapObjectData(const MapObjectData& data) {
    Json list = Json::array();
    for (const auto& o : data.mapObjects) {
        if (!o) continue;
        // The ordered JSON type keeps the keys in the order listed here.
        list.push_back(Json{{"on", o->on}, {"tn", o->tn}, {"lp", o->lp}, {"lr", o->lr},
                            {"ls", o->ls}, {"so", o->so}, {"af", o->af}, {"mi", o->mi}});
    }
    return Json{{"mapObjects", std::move(list)}}.dump();
}

std::string WriteServerMapObjectData(const ServerMapObjectData& data) {
    Json list = Json::array();
    for (const auto& o : data.mapObjects) list.push_back(Json{{"or", o.or_}});
    return Json{{"mapObjects", std::move(list)}}.dump();
}

std::string DesignerFolder() {
    const char* v = std::getenv("ORV_DESIGNER_DIR");
    // getenv returns null for an unset variable, which must not be passed to std::string; callers
    // receive an empty string instead.
    return v ? std::string(v) : std::string();
}

}  // namespace Orv
