#pragma once
// The bundle manifest: every bundle of the content with its direct dependencies and its complete
// dependency list (direct and indirect), in the order they are to be loaded: a bundle's own
// dependencies come before it. The content tool computes both lists.
#include <string>
#include <unordered_map>
#include <vector>

#include "../Object.h"
#include "AssetTypes.h"

namespace engine {

class AssetBundleManifest : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Manifest;
    struct Entry {
        std::string name;
        std::vector<std::string> direct;
        std::vector<std::string> all;
    };

    explicit AssetBundleManifest(std::vector<Entry> entries);
    std::string GetTypeName() const override { return "AssetBundleManifest"; }

    // Every bundle name, in the manifest's order.
    std::vector<std::string> GetAllAssetBundles() const;
    // The complete list in load order; empty for a bundle the manifest does not know.
    std::vector<std::string> GetAllDependencies(const std::string& bundleName) const;
    std::vector<std::string> GetDirectDependencies(const std::string& bundleName) const;

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_byName;
};

}  // namespace engine
