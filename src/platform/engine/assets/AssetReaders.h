#pragma once
// Internal to the asset stand-in: one asset from its bundle entry. Decoding (reading the entry,
// decoding images, parsing JSON) touches no engine object and runs on any thread; making the
// asset from the decoded payload runs on the main thread.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BundleArchive.h"
#include "FieldCodec.h"
#include "ImageCodec.h"

namespace engine {

class AssetBundle;

struct AssetPayload {
    bool ok = false;
    std::string error;
    Image image;                 // textures
    nlohmann::json json;         // the JSON kinds
    std::vector<uint8_t> bytes;  // text and skeleton data
};

AssetPayload DecodeAsset(BundleArchive& archive, const BundleIndexEntry& entry);

// The names of assets of the bundle `bundleName` that a JSON payload refers to.
void CollectLocalReferences(const nlohmann::json& doc, const std::string& bundleName, std::vector<std::string>& names);

// The asset made from its payload; null with `error` when the payload is not a valid asset of
// its kind. References resolve through `assets`.
std::shared_ptr<Object> MakeAsset(const BundleIndexEntry& entry, AssetPayload&& payload,
                                  const FieldContext::AssetLookup& assets, const std::weak_ptr<AssetBundle>& bundle,
                                  std::string& error);

class VideoClip;
// A video description (the ".video.json" form) read outside a bundle, as a movie file is;
// null with `error` when the bytes are not one.
std::shared_ptr<VideoClip> ReadVideoDescription(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace engine
