/*
 * Turns manifest text into a table of file entries keyed by hash and a list of their paths, and
 * works out which entries one manifest has and another lacks. The parse overloads here end in
 * ParseFrom, which walks the lines, takes the header from the first three and adds entries through
 * InfoTable::Set. InfoTable keeps its entries in a vector in insertion order and finds them
 * through m_buckets, a power-of-two array of slot numbers plus one, so whatever renumbers slots
 * must rebuild that array. DiffResult::Compare walks one table and probes the other, sharing the
 * entry objects instead of copying them.
 */
#include "update/Manifest.h"

#include <algorithm>
#include <limits>

namespace Orv {

namespace {

constexpr std::string_view kSpace = " \t\r\n\v\f";

// Splits at `sep` into at most `max` fields (the last one stops counting); the number of
// fields the whole text has, up to max + 1.
size_t Split(std::string_view text, char sep, std::string_view* out, size_t max) {
    // With max 3, "a|b|c|d|e" fills out with a, b and c and returns 4 without splitting the rest,
    // so a caller can tell exactly max fields from more. The views point into text.
    size_t n = 0, start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        if (n < max) out[n] = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        ++n;
        if (at == std::string_view::npos || n > max) return n;
        start = at + 1;
    }
}

std::string Quoted(std::string_view v) {
    std::string out = "\"";
    out.append(v);
    out += '"';
    return out;
}

int32_t Number(std::string_view value, const char* what, size_t line, const std::string& source) {
    if (auto v = manifest::ParseInt(value)) return *v;
    throw ManifestFormatError(source + " line " + std::to_string(line) + ": the " + what + " " + Quoted(value) +
                              " is not a 32-bit integer");
}

}  // namespace

void Manifest::ParseFrom(std::string_view text, const std::string& source) {
    Manifest& m = *this;
    // Both are checked before anything changes, so a nil one leaves the manifest as it was.
    if (!m.List) throw std::runtime_error("Manifest.Parse: List is nil");
    if (!m.PathList) throw std::runtime_error("Manifest.Parse: PathList is nil");
    Manifest::InfoTable& table = *m.List;
    std::vector<std::string>& paths = m.PathList->Items;
    // Counting the lines is cheap beside growing the index line by line. An entry line takes at
    // least four bytes ("||0" and its LF), which bounds what a text of empty lines can ask for.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    table.Reserve(static_cast<size_t>(table.Count()) + std::min(lines, text.size() / 4 + 1));
    size_t i = 0, start = 0;
    // The bound is inclusive, so an empty text or the rest after a final LF still counts as one
    // empty line; the last line puts start past the size, which ends the loop.
    while (start <= text.size()) {
        const size_t lf = text.find('\n', start);
        const std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        start = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
        const size_t index = i++;

        // The header goes by position; the name left of '=' is not looked at. A line here without
        // exactly one '=' is tried as an entry, so a text with no header still loads, but an entry
        // line here holding exactly one '=' is taken as a header.
        if (index < 3) {
            std::string_view kv[2];
            if (Split(line, '=', kv, 2) == 2) {
                if (index == 0) m.Version = Number(kv[1], "version", index + 1, source);
                else if (index == 1) m.DevVersion.assign(kv[1]);
                else m.ForceVersion.assign(kv[1]);
                continue;
            }
        }
        if (line.empty()) continue;
        std::string_view f[3];
        // Too few fields drop the line silently; fields after the third are ignored.
        if (Split(line, '|', f, 3) < 3) continue;
        // Read before the duplicate test and before either list is touched, so a malformed size
        // stops the parse even on a line that would be skipped.
        const int32_t size = Number(f[2], "size", index + 1, source);
        std::string path(f[0]);
        // A line whose path is already a key is skipped; keys are hashes, so this finds
        // nothing for ordinary files and a repeated hash replaces the earlier entry.
        if (table.ContainsKey(path)) continue;
        auto info = std::make_shared<Manifest::Info>();
        info->Hash.emplace(f[1]);
        info->Size = size;
        // After "x|h|1" and "y|h|2" the table has one entry, with path y and size 2, while
        // PathList has both x and y, so the two counts can differ.
        table.Set(*info->Hash, info);
        // Copied before the next statement moves path away; the table shares this object, so the
        // late assignment still reaches it.
        info->Path = path;
        paths.push_back(std::move(path));
    }
}

namespace manifest {

std::optional<int32_t> ParseInt(std::string_view text) {
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(kSpace);
    std::string_view digits = text.substr(first, last - first + 1);
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets 2147483648 through because "-2147483648" is valid; the sign is settled below, where
        // "+2147483648" fails. Stopping here also keeps a long run of digits from overflowing
        // value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace manifest

// ---- InfoTable ------------------------------------------------------------------------------

Manifest::InfoPtr Manifest::InfoTable::Get(const std::string& key) const {
    const uint32_t at = Find(key, Hash(key));
    return at == kNone ? nullptr : m_slots[at].info;
}

// Linear probing from the hash's home bucket. The loop ends because Set and Reserve keep at least
// a third of the buckets empty.
uint32_t Manifest::InfoTable::Find(std::string_view key, size_t hash) const {
    if (m_buckets.empty()) return kNone;
    const size_t mask = m_buckets.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t b = m_buckets[i];
        if (b == kEmpty) return kNone;
        // A removed entry's bucket cannot end the search: a key that collided with it may sit
        // further along.
        if (b == kGone) continue;
        const Slot& s = m_slots[b - 1];
        if (s.hash == hash && s.key == key) return b - 1;
    }
}

// The bucket count must be a power of two for the mask to work. Live slots are placed without
// comparing keys, as Set never stores one twice, and removal marks vanish, so m_marked falls back
// to m_count.
void Manifest::InfoTable::Rebuild(size_t buckets) {
    m_buckets.assign(buckets, kEmpty);
    const size_t mask = buckets - 1;
    for (size_t n = 0; n < m_slots.size(); ++n) {
        if (!m_slots[n].live) continue;
        size_t i = m_slots[n].hash & mask;
        while (m_buckets[i] != kEmpty) i = (i + 1) & mask;
        m_buckets[i] = static_cast<uint32_t>(n + 1);
    }
    m_marked = m_count;
}

void Manifest::InfoTable::Reserve(size_t n) {
    // For n = 10 this stays at 16; for n = 11 it needs 17 and takes 32. The index never shrinks
    // here.
    size_t buckets = 16;
    while (buckets < n + n / 2 + 1) buckets *= 2;  // at most two thirds full
    if (buckets > m_buckets.size()) Rebuild(buckets);
}

void Manifest::InfoTable::Set(const std::string& key, InfoPtr info) {
    const size_t hash = Hash(key);
    if (const uint32_t at = Find(key, hash); at != kNone) {
        m_slots[at].info = std::move(info);
        return;
    }
    // Keeps slot + 1 below kGone, which a bucket could not otherwise tell from a slot number.
    if (m_slots.size() >= kNone - 1) throw std::length_error("Manifest.InfoTable: too many entries");
    // Removal marks count as load, since they lengthen probes like entries do. With 16 buckets and
    // ten marked, the eleventh triggers this: ten live entries lead to 64 buckets, but two live
    // entries stay at 16 and just shed the marks.
    if ((m_marked + 1) * 3 > m_buckets.size() * 2) {
        size_t buckets = m_buckets.empty() ? 16 : m_buckets.size();
        while ((m_count + 1) * 3 > buckets) buckets *= 2;  // a third full after the rebuild: room to grow
        Rebuild(buckets);
    }
    const size_t mask = m_buckets.size() - 1;
    size_t i = hash & mask;
    while (m_buckets[i] != kEmpty && m_buckets[i] != kGone) i = (i + 1) & mask;
    // A reused removal mark was already counted. Reusing it cannot create a duplicate, because
    // Find has searched the whole chain.
    if (m_buckets[i] == kEmpty) ++m_marked;
    m_slots.push_back(Slot{key, std::move(info), hash, true});
    m_buckets[i] = static_cast<uint32_t>(m_slots.size());
    ++m_count;
}

bool Manifest::InfoTable::Remove(const std::string& key) {
    const size_t hash = Hash(key);
    const uint32_t at = Find(key, hash);
    if (at == kNone) return false;
    const size_t mask = m_buckets.size() - 1;
    // Find gives the slot, not its bucket, so the chain is walked again to the bucket that names
    // it.
    size_t i = hash & mask;
    while (m_buckets[i] != at + 1) i = (i + 1) & mask;
    m_buckets[i] = kGone;
    // Releases the key and the entry at once, but keeps the slot so that the numbers in the other
    // buckets stay right.
    m_slots[at] = Slot{std::string(), nullptr, 0, false};
    --m_count;
    const size_t gaps = m_slots.size() - m_count;
    // With 40 slots the twenty-first removal compacts. Slots may then move, so an entry must not
    // be removed from inside a ForEach visit.
    if (gaps > 16 && gaps > m_slots.size() / 2) Compact();
    return true;
}

void Manifest::InfoTable::Compact() {
    size_t out = 0;
    for (Slot& s : m_slots)
        if (s.live) m_slots[out++] = std::move(s);
    m_slots.resize(out);
    // Buckets name slots by position, so they are stale once slots have moved.
    Rebuild(m_buckets.size());
}

void Manifest::InfoTable::Clear() {
    m_slots.clear();
    // Find and Set both treat an empty bucket array as a table not yet indexed; the next Set
    // starts again at 16.
    m_buckets.clear();
    m_count = 0;
    m_marked = 0;
}

std::vector<std::string> Manifest::InfoTable::Keys() const {
    std::vector<std::string> out;
    out.reserve(m_count);
    // A snapshot, so a caller can change the table while walking the keys.
    ForEach([&](const std::string& key, const InfoPtr&) { out.push_back(key); });
    return out;
}

// ---- PathArray ------------------------------------------------------------------------------

namespace {
size_t CheckedIndex(int32_t index, size_t size) {
    // The sign is tested first, as a negative index would turn into a huge size_t.
    if (index < 0 || static_cast<size_t>(index) >= size)
        throw std::out_of_range("index " + std::to_string(index) + " is outside the list of " + std::to_string(size));
    return static_cast<size_t>(index);
}
}  // namespace

const std::string& Manifest::PathArray::Get(int32_t index) const { return Items[CheckedIndex(index, Items.size())]; }
void Manifest::PathArray::Set(int32_t index, const std::string& path) { Items[CheckedIndex(index, Items.size())] = path; }
void Manifest::PathArray::RemoveAt(int32_t index) {
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(CheckedIndex(index, Items.size())));
}

// ---- Manifest -------------------------------------------------------------------------------

void Manifest::Parse(std::span<const uint8_t> data) {
    Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void Manifest::Parse(std::string_view text) { ParseFrom(text, "manifest"); }

void Manifest::Clean() {
    // Empties the table in place, so other holders of it see it empty too. PathList is kept, and a
    // later parse appends to it.
    if (List) List->Clear();
    else List = std::make_shared<InfoTable>();
    Version = 0;
}

// ---- DiffResult -----------------------------------------------------------------------------

void DiffResult::AddInfo(Manifest::InfoPtr info) {
    // Size is read before the pointer is moved into the list.
    if (info) m_totalBytes += info->Size;
    m_diffInfos.push_back(std::move(info));
}

Manifest::InfoPtr DiffResult::Get(int32_t index) const {
    if (index < 0) throw std::out_of_range("DiffResult.Get: the index " + std::to_string(index) + " is negative");
    if (static_cast<size_t>(index) >= m_diffInfos.size()) return nullptr;
    return m_diffInfos[static_cast<size_t>(index)];
}

std::shared_ptr<DiffResult> DiffResult::Compare(const Manifest* main, const Manifest& other) {
    if (!other.List) return nullptr;
    auto result = std::make_shared<DiffResult>();
    const Manifest::InfoTable* have = main ? main->List.get() : nullptr;
    other.List->ForEach([&](const std::string& hash, const Manifest::InfoPtr& info) {
        // Raised inside the visit, so a missing main table goes unnoticed when other has no
        // entries and the result is just empty.
        if (!have) throw std::runtime_error(main ? "the main manifest's List is nil" : "the main manifest is nil");
        // Hashes alone decide: if main has h1 and h2 and other has h2 and h3, only h3 is listed,
        // and a file that kept its hash under a new path is not.
        if (have->ContainsKey(hash) || !info) return;
        result->AddInfo(info);
    });
    return result;
}

int32_t DiffResult::TotalBytes() const {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Two entries of 2000000000 bytes sum to 4000000000 and are reported as 2147483647;
    // TotalBytes64 gives the full sum.
    return static_cast<int32_t>(m_totalBytes < lo ? lo : m_totalBytes > hi ? hi : m_totalBytes);
}

}  // namespace Orv
