#include "update/Manifest.h"

#include <charconv>
#include <filesystem>
#include <limits>

#include "files/FileUtils.h"

namespace Orv {

namespace {

constexpr std::string_view kSpace = " \t\r\n\v\f";

// Splits at `sep` into at most `max` fields (the last one stops counting); the number of
// fields the whole text has, up to max + 1.
size_t Split(std::string_view text, char sep, std::string_view* out, size_t max) {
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

void ParseLines(Manifest& m, std::string_view text, const std::string& source) {
    if (!m.List) throw std::runtime_error("Manifest.Parse: List is nil");
    if (!m.PathList) throw std::runtime_error("Manifest.Parse: PathList is nil");
    Manifest::InfoTable& table = *m.List;
    std::vector<std::string>& paths = m.PathList->Items;
    size_t i = 0, start = 0;
    while (start <= text.size()) {
        const size_t lf = text.find('\n', start);
        const std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        start = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
        const size_t index = i++;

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
        if (Split(line, '|', f, 3) < 3) continue;
        const int32_t size = Number(f[2], "size", index + 1, source);
        std::string path(f[0]);
        // A line whose path is already a key is skipped; keys are hashes, so this finds
        // nothing for ordinary files and a repeated hash replaces the earlier entry.
        if (table.ContainsKey(path)) continue;
        auto info = std::make_shared<Manifest::Info>();
        info->Hash.emplace(f[1]);
        info->Size = size;
        table.Set(*info->Hash, info);
        info->Path = path;
        paths.push_back(std::move(path));
    }
}

}  // namespace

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
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace manifest

// ---- InfoTable ------------------------------------------------------------------------------

Manifest::InfoPtr Manifest::InfoTable::Get(const std::string& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : m_slots[it->second].info;
}

void Manifest::InfoTable::Set(const std::string& key, InfoPtr info) {
    auto [it, added] = m_index.try_emplace(key, m_slots.size());
    if (!added) {
        m_slots[it->second].info = std::move(info);
        return;
    }
    m_slots.push_back(Slot{&it->first, std::move(info)});
}

bool Manifest::InfoTable::Remove(const std::string& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    m_slots[it->second] = Slot{nullptr, nullptr};
    m_index.erase(it);
    if (++m_removed > 16 && m_removed > m_slots.size() / 2) Compact();
    return true;
}

void Manifest::InfoTable::Compact() {
    size_t out = 0;
    for (Slot& s : m_slots) {
        if (!s.key) continue;
        m_index.find(*s.key)->second = out;
        m_slots[out++] = std::move(s);
    }
    m_slots.resize(out);
    m_removed = 0;
}

void Manifest::InfoTable::Clear() {
    m_slots.clear();
    m_index.clear();
    m_removed = 0;
}

std::vector<std::string> Manifest::InfoTable::Keys() const {
    std::vector<std::string> out;
    out.reserve(m_index.size());
    ForEach([&](const std::string& key, const InfoPtr&) { out.push_back(key); });
    return out;
}

void Manifest::InfoTable::Reserve(size_t n) {
    m_index.reserve(n);
    m_slots.reserve(n);
}

// ---- PathArray ------------------------------------------------------------------------------

namespace {
size_t CheckedIndex(int32_t index, size_t size) {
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

void Manifest::Parse(const std::string& path) {
    Path = path;
    auto bytes = FileUtils::Instance()->GetDataFromFile(path);
    if (!bytes || bytes->empty()) return;
    ParseLines(*this, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

void Manifest::Parse(std::span<const uint8_t> data) {
    Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void Manifest::Parse(std::string_view text) { ParseLines(*this, text, "manifest"); }

void Manifest::Clean() {
    if (List) List->Clear();
    else List = std::make_shared<InfoTable>();
    Version = 0;
}

void Manifest::DeleteFile() {
    if (!Path || Path->empty()) return;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*Path, ec)) std::filesystem::remove(*Path);
}

// ---- DiffResult -----------------------------------------------------------------------------

void DiffResult::AddInfo(Manifest::InfoPtr info) {
    if (info) m_totalBytes += info->Size;
    m_diffInfos.push_back(std::move(info));
}

Manifest::InfoPtr DiffResult::Get(int32_t index) const {
    if (index < 0) throw std::out_of_range("DiffResult.Get: the index " + std::to_string(index) + " is negative");
    if (static_cast<size_t>(index) >= m_diffInfos.size()) return nullptr;
    return m_diffInfos[static_cast<size_t>(index)];
}

int32_t DiffResult::TotalBytes() const {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(m_totalBytes < lo ? lo : m_totalBytes > hi ? hi : m_totalBytes);
}

}  // namespace Orv
