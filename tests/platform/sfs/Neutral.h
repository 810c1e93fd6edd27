/*
 * Turns JSON descriptions of typed values into SFSDataWrapper values, and loads the files that
 * hold them. FromNeutral chooses a branch by the "type" string and takes the payload from the key
 * that type uses: "value", "bits", "valueSummary", "items" or "entries". Containers recurse
 * through ArrayFromNeutral and ObjectFromNeutral, which call FromNeutral again for each element.
 * Floating-point numbers are read from hexadecimal bit patterns, so no decimal rounding enters.
 */
#pragma once
// The fixtures' neutral form of typed values (index.json), read into our values; and the files.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sfs/Data.h"

namespace sfstest {

inline std::string FixturePath(const std::string& rel) { return std::string(ORV_SFS_FIXTURES) + "/" + rel; }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The open is not checked here: a file that cannot be read gives parse an empty input, on which it
// throws.
inline nlohmann::json ReadJson(const std::string& rel) {
    std::ifstream in(FixturePath(rel));
    return nlohmann::json::parse(in);
}

// Two digits make one byte, so "0aff" gives 10, 255; a last unpaired digit is ignored.
inline std::vector<uint8_t> Hex(const std::string& h) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

// Copies the bit pattern instead of converting the number: "3f800000" becomes 1.0f, and negative
// zero stays distinct from zero.
inline float FloatOf(const std::string& bits) {
    const uint32_t u = static_cast<uint32_t>(std::stoul(bits, nullptr, 16));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double DoubleOf(const std::string& bits) {
    const uint64_t u = std::stoull(bits, nullptr, 16);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Declared ahead because the two container readers below call it while it calls them.
sfs::SFSDataWrapper FromNeutral(const nlohmann::json& n);

inline std::shared_ptr<sfs::SFSObject> ObjectFromNeutral(const nlohmann::json& n) {
    auto o = sfs::SFSObject::NewInstance();
    // An entry carries its key beside its own type and payload, so the whole entry is passed on.
    for (const auto& e : n.at("entries")) o->Put(e.at("key").get<std::string>(), FromNeutral(e));
    return o;
}

inline std::shared_ptr<sfs::SFSArray> ArrayFromNeutral(const nlohmann::json& n) {
    auto a = sfs::SFSArray::NewInstance();
    for (const auto& e : n.at("items")) a->Add(FromNeutral(e));
    return a;
}

template <class E, class F>
std::vector<E> ListOf(const nlohmann::json& values, F each) {
    std::vector<E> out;
    for (const auto& v : values) out.push_back(each(v));
    return out;
}

inline sfs::SFSDataWrapper FromNeutral(const nlohmann::json& n) {
    using T = sfs::SFSDataType;
    const std::string type = n.at("type");
    // The conditional yields a temporary copy, which the reference keeps alive to the end of the
    // function. Without a "value" key it is null, and ListOf over null gives an empty list.
    const nlohmann::json& v = n.contains("value") ? n.at("value") : nlohmann::json();
    if (type == "NULL") return {};
    if (type == "BOOL") return {T::BOOL, v.get<bool>()};
    if (type == "BYTE") return {T::BYTE, v.get<int64_t>()};
    if (type == "SHORT") return {T::SHORT, v.get<int64_t>()};
    if (type == "INT") return {T::INT, v.get<int64_t>()};
    // LONG comes as decimal text, unlike the narrower integers, which are JSON numbers.
    if (type == "LONG") return {T::LONG, static_cast<int64_t>(std::stoll(v.get<std::string>()))};
    if (type == "FLOAT") return {T::FLOAT, FloatOf(n.at("bits"))};
    if (type == "DOUBLE") return {T::DOUBLE, DoubleOf(n.at("bits"))};
    if (type == "UTF_STRING") return {T::UTF_STRING, v.get<std::string>()};
    if (type == "TEXT") return {T::TEXT, v.get<std::string>()};
    if (type == "BOOL_ARRAY") {
        if (n.contains("valueSummary")) {  // "N x true"
            const std::string s = n.at("valueSummary");
            // stoul stops at the first non-digit, so "3 x true" gives three true elements; without
            // "true" they are false.
            return {T::BOOL_ARRAY, std::vector<bool>(std::stoul(s), s.find("true") != std::string::npos)};
        }
        return {T::BOOL_ARRAY, ListOf<bool>(v, [](const auto& x) { return x.template get<bool>(); })};
    }
    if (type == "BYTE_ARRAY") return {T::BYTE_ARRAY, Hex(v.get<std::string>())};
    if (type == "SHORT_ARRAY") return {T::SHORT_ARRAY, ListOf<int16_t>(v, [](const auto& x) { return x.template get<int16_t>(); })};
    if (type == "INT_ARRAY") return {T::INT_ARRAY, ListOf<int32_t>(v, [](const auto& x) { return x.template get<int32_t>(); })};
    if (type == "LONG_ARRAY")
        return {T::LONG_ARRAY, ListOf<int64_t>(v, [](const auto& x) { return static_cast<int64_t>(std::stoll(x.template get<std::string>())); })};
    if (type == "FLOAT_ARRAY") return {T::FLOAT_ARRAY, ListOf<float>(n.at("bits"), [](const auto& x) { return FloatOf(x); })};
    if (type == "DOUBLE_ARRAY") return {T::DOUBLE_ARRAY, ListOf<double>(n.at("bits"), [](const auto& x) { return DoubleOf(x); })};
    if (type == "UTF_STRING_ARRAY")
        return {T::UTF_STRING_ARRAY, ListOf<std::string>(v, [](const auto& x) { return x.template get<std::string>(); })};
    if (type == "SFS_ARRAY") return {T::SFS_ARRAY, ArrayFromNeutral(n)};
    if (type == "SFS_OBJECT") return {T::SFS_OBJECT, ObjectFromNeutral(n)};
    throw std::runtime_error("neutral type " + type);
}

}  // namespace sfstest
