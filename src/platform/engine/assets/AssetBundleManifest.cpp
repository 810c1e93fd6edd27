/*
 * Answers dependency queries from a list of entries fixed at construction, through a map from name
 * to position; each query returns a copy.
 */
#include "AssetBundleManifest.h"

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::vector<Entry> entries) : m_entries(std::move(entries)) {
    // Positions stay valid because no method here changes m_entries later; emplace keeps the first
    // position if a name comes twice.
    for (std::size_t i = 0; i < m_entries.size(); ++i) m_byName.emplace(m_entries[i].name, i);
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundleName) const {
    auto it = m_byName.find(bundleName);
    return it == m_byName.end() ? std::vector<std::string>{} : m_entries[it->second].all;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundleName) const {
    auto it = m_byName.find(bundleName);
    return it == m_byName.end() ? std::vector<std::string>{} : m_entries[it->second].direct;
}

}  // namespace engine
