/*
 * Holds all preferences in one in-memory JSON object that is read from disk on first use and
 * written back whole after a change. The public methods take the lock, and the helpers Load, Write
 * and Find rely on it being held; Set takes it itself. Each value is stored with its type name,
 * and a getter asking for another type receives its default.
 */
#include "PlayerPrefs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Application.h"
#include "Debug.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
struct PrefsState {
    std::recursive_mutex lock;
    bool loaded = false;
    json values = json::object();  // key -> {"type": "string"|"int"|"float", "value": ...}
};
PrefsState& S() {
    static PrefsState s;
    return s;
}

void Load() {
    auto& s = S();
    if (s.loaded) return;
    // Set before reading, so a missing or unreadable file counts as loaded and empty, and is not
    // tried again until Reload.
    s.loaded = true;
    s.values = json::object();
    const fs::path path = PlayerPrefs::FilePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    // The false argument turns a parse error, including an empty file, into a discarded value
    // instead of an exception.
    json parsed = json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the unreadable file aside instead of overwriting it with the next change.
        fs::path aside = path;
        aside += ".corrupt";
        fs::rename(path, aside, ec);
        Debug::LogWarning("PlayerPrefs: " + path.string() + " could not be read; kept as " + aside.string());
        return;
    }
    s.values = std::move(parsed);
}

void Write() {
    auto& s = S();
    const fs::path path = PlayerPrefs::FilePath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // can replace the target in one step.
    tmp += ".tmp";
    const std::string text = s.values.dump();
    {
        FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) {
            Debug::LogError("PlayerPrefs: cannot write " + tmp.string());
            return;
        }
        // The data must reach the disk before the rename; otherwise a crash could leave the final
        // name on an incomplete file.
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                        ::fsync(fileno(f)) == 0;
        std::fclose(f);
        if (!ok) {
            fs::remove(tmp, ec);
            Debug::LogError("PlayerPrefs: cannot write " + tmp.string());
            return;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        Debug::LogError("PlayerPrefs: cannot replace " + path.string());
    }
}

void Set(const std::string& key, const char* type, json value) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    Load();
    // The entry is replaced with its type: after SetInt and then SetString on one key, GetInt
    // gives the default.
    S().values[key] = json{{"type", type}, {"value", std::move(value)}};
    Write();
}

const json* Find(const std::string& key, const char* type) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end() || !it->is_object() || it->value("type", "") != type || !it->contains("value"))
        return nullptr;
    // Points into the shared object, so it may be used only while the lock is held and before the
    // next change.
    return &(*it)["value"];
}
}  // namespace

std::string PlayerPrefs::FilePath() { return (fs::path(Application::persistentDataPath()) / "PlayerPrefs.json").string(); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    const json* v = Find(key, "string");
    return v && v->is_string() ? v->get<std::string>() : d;
}
int PlayerPrefs::GetInt(const std::string& key, int d) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    const json* v = Find(key, "int");
    return v && v->is_number_integer() ? v->get<int>() : d;
}
float PlayerPrefs::GetFloat(const std::string& key, float d) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    const json* v = Find(key, "float");
    return v && v->is_number() ? v->get<float>() : d;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, "string", value); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, "int", value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, "float", value); }
bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    Load();
    // Checks presence alone; a getter of a different type can still return its default for this
    // key.
    return S().values.contains(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    Load();
    // Deleting an absent key does not touch the disk.
    if (S().values.erase(key)) Write();
}
void PlayerPrefs::DeleteAll() {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    Load();
    S().values = json::object();
    Write();
}
void PlayerPrefs::Save() {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    Load();
    // Values stay in memory when a write fails, so this can try again.
    Write();
}
void PlayerPrefs::Reload() {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    S().loaded = false;
}

}  // namespace engine
