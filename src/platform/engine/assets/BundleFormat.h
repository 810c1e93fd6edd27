#pragma once
// The bundle file: one zip archive holding an index entry and one entry per asset.
//
//   index.json   {"format": "orv-bundle", "version": 1, "name": bundle name,
//                 "assets": [{"name": asset name, "kind": kind word, "entry": entry name}, ...]}
//   assets/<n>   one asset: PNG or JPEG bytes for a texture, the bytes as they are for text and
//                skeleton data, a JSON document for every other kind
//
// Asset names are unique per kind regardless of letter case. docs/content-formats.md describes
// each kind's JSON form.
#include <cstddef>
#include <cstdint>

namespace engine::bundleformat {

constexpr const char* kIndexEntry = "index.json";
constexpr const char* kFormat = "orv-bundle";
constexpr int kVersion = 1;

// Limits that keep a damaged or hostile bundle from asking for unbounded memory.
constexpr std::uint64_t kMaxBundleBytes = 1ull << 31;  // a bundle file
constexpr std::uint64_t kMaxEntryBytes = 256ull << 20;  // one asset's bytes
constexpr std::uint64_t kMaxJsonBytes = 16ull << 20;    // the index and each JSON asset

}  // namespace engine::bundleformat
