#pragma once
// Player preferences: typed values by key, kept in "PlayerPrefs.json" in the writable data
// folder. Every change is written at once, atomically (a new file moved over the old one).
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    // Forget the values read so far; the next access reads the file again (after the data
    // folder changed).
    static void Reload();
    static std::string FilePath();
};

}  // namespace engine
