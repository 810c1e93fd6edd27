#pragma once
// The content manifest "manifest.txt" of a content set: a version header, two version texts and
// one line per file (path|hash|size). A manifest is built empty and filled by one or more parses;
// DiffResult lists the entries that a newer manifest has and the one in force lacks.
//
// Main thread only; nothing here is locked.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <functional>
#include <vector>

namespace Orv {

// A malformed version or size; the text names the line (1-based) and the value.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Manifest {
public:
    // One entry of the set.
    class Info {
    public:
        std::optional<std::string> Path;  // relative to the set's root, '/' between folders
        std::optional<std::string> Hash;  // an opaque key, compared as text
        int32_t Size = 0;
        std::string ToString() const { return "Orv.Manifest.Info"; }
    };
    using InfoPtr = std::shared_ptr<Info>;

    // The entries by hash. Enumeration follows the order in which keys were first added; setting
    // an existing key keeps its place, and a key removed and added again goes to the end. A key
    // may hold a null entry (a script set it to nil).
    class InfoTable {
    public:
        // The entry under the key; null when absent or set to null.
        InfoPtr Get(const std::string& key) const;
        bool ContainsKey(std::string_view key) const { return Find(key, Hash(key)) != kNone; }
        void Set(const std::string& key, InfoPtr info);
        bool Remove(const std::string& key);
        void Clear();
        int32_t Count() const { return static_cast<int32_t>(m_count); }
        // The keys in order (a copy).
        std::vector<std::string> Keys() const;
        // Visits key and entry in order.
        template <class F>
        void ForEach(F&& visit) const {
            for (const Slot& s : m_slots)
                if (s.live) visit(s.key, s.info);
        }
        // Sizes the index for n keys (the entries themselves grow as they come).
        void Reserve(size_t n);
        std::string ToString() const { return "Orv.Manifest.InfoTable"; }

    private:
        // Entries in order, each with its own key; removed ones stay as gaps until a compaction.
        struct Slot {
            std::string key;
            InfoPtr info;
            size_t hash;
            bool live;
        };
        static constexpr uint32_t kNone = UINT32_MAX;
        static constexpr uint32_t kEmpty = 0, kGone = UINT32_MAX;  // bucket marks; else slot + 1
        static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
        uint32_t Find(std::string_view key, size_t hash) const;  // the slot, or kNone
        void Rebuild(size_t buckets);
        void Compact();
        // An open-addressing index over the slots: one allocation for the whole table where a
        // node-based map makes one per key, and lookups that stay in one array.
        std::vector<Slot> m_slots;
        std::vector<uint32_t> m_buckets;
        size_t m_count = 0;
        size_t m_marked = 0;  // buckets not empty (entries and removal marks)
    };

    // The paths of the entries added, in file order.
    class PathArray {
    public:
        std::vector<std::string> Items;
        int32_t Count() const { return static_cast<int32_t>(Items.size()); }
        void Add(const std::string& path) { Items.push_back(path); }
        // 0-based; an index outside the list raises.
        const std::string& Get(int32_t index) const;
        void Set(int32_t index, const std::string& path);
        void RemoveAt(int32_t index);
        void Clear() { Items.clear(); }
        std::string ToString() const { return "Orv.Manifest.PathArray"; }
    };

    int32_t Version = 0;
    std::string DevVersion;
    std::string ForceVersion;
    std::optional<std::string> Path;
    // Scripts may set either to nil; parsing into a manifest without them raises.
    std::shared_ptr<InfoTable> List = std::make_shared<InfoTable>();
    std::shared_ptr<PathArray> PathList = std::make_shared<PathArray>();

    // Sets Path; reads the file through the file access (content layers removed) and parses its
    // bytes. An empty path or a missing file changes nothing else.
    void Parse(const std::string& path);
    // Parses the bytes as they come. Adds to what the manifest holds; a malformed number stops
    // the parse at its line with ManifestFormatError, the lines before it applied.
    void Parse(std::span<const uint8_t> data);
    void Parse(std::string_view text);
    // Empties List and sets Version to 0; the rest stays.
    void Clean();
    // Deletes the file at Path if one exists there.
    void DeleteFile();

    std::string ToString() const { return "Orv.Manifest"; }

private:
    // `source` names the text in format errors.
    void ParseFrom(std::string_view text, const std::string& source);
};

class DiffResult {
public:
    // The entries of `other` whose hash `main` lacks, in `other`'s order (entries set to null
    // skipped); null when `other` has no entry table. A null `main` or one without an entry
    // table raises once `other` has an entry.
    static std::shared_ptr<DiffResult> Compare(const Manifest* main, const Manifest& other);

    // Adds the entry's Size to the total, then appends the entry (null counts as size 0).
    void AddInfo(Manifest::InfoPtr info);
    // The entry at the 0-based index; null at Count or beyond; a negative index raises.
    Manifest::InfoPtr Get(int32_t index) const;
    int32_t Count() const { return static_cast<int32_t>(m_diffInfos.size()); }
    // The sum of the sizes, clamped to the 32-bit range (the sum itself is kept in 64 bits).
    int32_t TotalBytes() const;
    int64_t TotalBytes64() const { return m_totalBytes; }
    const std::vector<Manifest::InfoPtr>& GetInfo() const { return m_diffInfos; }

    std::string ToString() const { return "Orv.DiffResult"; }

private:
    int64_t m_totalBytes = 0;
    std::vector<Manifest::InfoPtr> m_diffInfos;
};

namespace manifest {
// A manifest integer: optional sign and decimal digits, white space around them ignored, within
// the 32-bit signed range; nullopt otherwise.
std::optional<int32_t> ParseInt(std::string_view text);
}  // namespace manifest

}  // namespace Orv
