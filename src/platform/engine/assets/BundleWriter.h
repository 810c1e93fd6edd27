#pragma once
// Writes bundle files (BundleFormat.h). The content tool and the tests build bundles with it.
// It checks the bundle's structure (names present and unique per kind regardless of letter case)
// and nothing of the assets' content, so that damaged content can be written on purpose.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AssetTypes.h"

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName) : m_name(std::move(bundleName)) {}

    const std::string& name() const { return m_name; }
    std::size_t assetCount() const { return m_items.size(); }

    // An asset's bytes as they go into its entry: PNG or JPEG bytes for a texture, the bytes
    // themselves for text and skeleton data, a JSON document for every other kind. Assets keep
    // the order they were added in.
    void Add(AssetKind kind, const std::string& name, std::vector<uint8_t> bytes);
    void Add(AssetKind kind, const std::string& name, const std::string& bytes);
    void AddJson(AssetKind kind, const std::string& name, const nlohmann::json& doc);

    // False, with `error`, for a bundle or an asset without a name, or two assets of one kind
    // whose names differ at most in letter case.
    bool WriteToMemory(std::vector<uint8_t>& out, std::string* error) const;
    // Writes the file through a temporary file beside it, so a reader never sees half a bundle;
    // folders on the way are made.
    bool WriteFile(const std::string& path, std::string* error) const;

private:
    struct Item {
        AssetKind kind;
        std::string name;
        std::vector<uint8_t> bytes;
    };
    bool Check(std::string* error) const;
    nlohmann::json Index() const;

    std::string m_name;
    std::vector<Item> m_items;
};

}  // namespace engine
