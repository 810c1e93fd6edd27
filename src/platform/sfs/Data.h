#pragma once
// The game server's typed values: key-value objects and arrays of typed elements, with their
// binary form (big-endian throughout), a dump text for people and a compact JSON text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace sfs {

// Bad bytes, a value beyond what its field can carry, or nesting beyond kMaxDepth.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nesting of objects and arrays that the codec (and whoever converts these values) accepts.
inline constexpr int kMaxDepth = 64;

// The wire's type codes.
enum class SFSDataType : uint8_t {
    NULL_ = 0,
    BOOL = 1,
    BYTE = 2,
    SHORT = 3,
    INT = 4,
    LONG = 5,
    FLOAT = 6,
    DOUBLE = 7,
    UTF_STRING = 8,
    BOOL_ARRAY = 9,
    BYTE_ARRAY = 10,
    SHORT_ARRAY = 11,
    INT_ARRAY = 12,
    LONG_ARRAY = 13,
    FLOAT_ARRAY = 14,
    DOUBLE_ARRAY = 15,
    UTF_STRING_ARRAY = 16,
    SFS_ARRAY = 17,
    SFS_OBJECT = 18,
    CLASS = 19,  // not supported: refused by the decoder
    TEXT = 20,
};
const char* TypeName(SFSDataType type);

// Field limits of the binary form.
inline constexpr size_t kMaxKeyBytes = 255;
inline constexpr size_t kMaxUtfBytes = 32767;     // the length is read signed
inline constexpr size_t kMaxArrayCount = 32767;   // SFSArray count, read signed
inline constexpr size_t kMaxTypedCount = 65535;   // typed arrays and object key counts

class SFSObject;
class SFSArray;

// One typed value. BYTE, SHORT, INT and LONG keep their number in the int64_t; UTF_STRING and
// TEXT their bytes in the string.
struct SFSDataWrapper {
    using Payload = std::variant<std::monostate, bool, int64_t, float, double, std::string, std::vector<bool>,
                                 std::vector<uint8_t>, std::vector<int16_t>, std::vector<int32_t>,
                                 std::vector<int64_t>, std::vector<float>, std::vector<double>,
                                 std::vector<std::string>, std::shared_ptr<SFSArray>, std::shared_ptr<SFSObject>>;
    SFSDataType type = SFSDataType::NULL_;
    Payload data;

    template <class T>
    const T* As() const { return std::get_if<T>(&data); }
    bool IsNull() const { return type == SFSDataType::NULL_; }
};

// Checks a value against its type's field limits (throws Error).
void CheckValue(const SFSDataWrapper& v);

class SFSObject {
public:
    static std::shared_ptr<SFSObject> NewInstance() { return std::make_shared<SFSObject>(); }
    // The object encoded at the start of the bytes (what follows it is ignored). Throws Error.
    static std::shared_ptr<SFSObject> NewFromBinaryData(const uint8_t* data, size_t size);
    static std::shared_ptr<SFSObject> NewFromBinaryData(const std::vector<uint8_t>& bytes) {
        return NewFromBinaryData(bytes.data(), bytes.size());
    }

    std::vector<uint8_t> ToBinary() const;
    void AppendBinary(std::vector<uint8_t>& out) const;
    std::string GetDump() const;
    std::string ToJson() const;

    size_t Size() const { return m_entries.size(); }
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    // The value under the key, or null when the key is missing.
    const SFSDataWrapper* Get(std::string_view key) const { return Find(key); }
    const std::vector<std::pair<std::string, SFSDataWrapper>>& Entries() const { return m_entries; }
    std::vector<std::string> GetKeys() const;
    bool RemoveElement(std::string_view key);

    // A put on a key already present replaces its value where it stands.
    void Put(std::string key, SFSDataWrapper value);
    void PutNull(std::string key) { Put(std::move(key), {}); }
    void PutBool(std::string key, bool v) { Put(std::move(key), {SFSDataType::BOOL, v}); }
    void PutByte(std::string key, uint8_t v) { Put(std::move(key), {SFSDataType::BYTE, int64_t{v}}); }
    void PutShort(std::string key, int16_t v) { Put(std::move(key), {SFSDataType::SHORT, int64_t{v}}); }
    void PutInt(std::string key, int32_t v) { Put(std::move(key), {SFSDataType::INT, int64_t{v}}); }
    void PutLong(std::string key, int64_t v) { Put(std::move(key), {SFSDataType::LONG, v}); }
    void PutFloat(std::string key, float v) { Put(std::move(key), {SFSDataType::FLOAT, v}); }
    void PutDouble(std::string key, double v) { Put(std::move(key), {SFSDataType::DOUBLE, v}); }
    // A null text is stored as NULL.
    void PutUtfString(std::string key, std::optional<std::string> v);
    void PutText(std::string key, std::optional<std::string> v);
    void PutBoolArray(std::string key, std::vector<bool> v) { Put(std::move(key), {SFSDataType::BOOL_ARRAY, std::move(v)}); }
    void PutByteArray(std::string key, std::vector<uint8_t> v) { Put(std::move(key), {SFSDataType::BYTE_ARRAY, std::move(v)}); }
    void PutShortArray(std::string key, std::vector<int16_t> v) { Put(std::move(key), {SFSDataType::SHORT_ARRAY, std::move(v)}); }
    void PutIntArray(std::string key, std::vector<int32_t> v) { Put(std::move(key), {SFSDataType::INT_ARRAY, std::move(v)}); }
    void PutLongArray(std::string key, std::vector<int64_t> v) { Put(std::move(key), {SFSDataType::LONG_ARRAY, std::move(v)}); }
    void PutFloatArray(std::string key, std::vector<float> v) { Put(std::move(key), {SFSDataType::FLOAT_ARRAY, std::move(v)}); }
    void PutDoubleArray(std::string key, std::vector<double> v) { Put(std::move(key), {SFSDataType::DOUBLE_ARRAY, std::move(v)}); }
    void PutUtfStringArray(std::string key, std::vector<std::string> v) {
        Put(std::move(key), {SFSDataType::UTF_STRING_ARRAY, std::move(v)});
    }
    void PutSFSArray(std::string key, std::shared_ptr<SFSArray> v);
    void PutSFSObject(std::string key, std::shared_ptr<SFSObject> v);

    // Typed reads: the default when the key is missing or holds another type.
    bool GetBool(std::string_view key) const;
    int64_t GetInteger(std::string_view key, int64_t fallback = 0) const;  // BYTE, SHORT, INT or LONG
    std::optional<std::string> GetUtfString(std::string_view key) const;   // UTF_STRING or TEXT
    const std::vector<uint8_t>* GetByteArray(std::string_view key) const;
    std::shared_ptr<SFSObject> GetSFSObject(std::string_view key) const;
    std::shared_ptr<SFSArray> GetSFSArray(std::string_view key) const;

    bool operator==(const SFSObject& o) const;

private:
    friend struct Decoder;
    const SFSDataWrapper* Find(std::string_view key) const;
    void Reindex();

    std::vector<std::pair<std::string, SFSDataWrapper>> m_entries;
    // Built only for larger objects; small ones are searched in order.
    std::unordered_map<std::string, size_t> m_index;
};

class SFSArray {
public:
    static std::shared_ptr<SFSArray> NewInstance() { return std::make_shared<SFSArray>(); }
    static std::shared_ptr<SFSArray> NewFromBinaryData(const uint8_t* data, size_t size);
    static std::shared_ptr<SFSArray> NewFromBinaryData(const std::vector<uint8_t>& bytes) {
        return NewFromBinaryData(bytes.data(), bytes.size());
    }

    std::vector<uint8_t> ToBinary() const;
    void AppendBinary(std::vector<uint8_t>& out) const;
    std::string GetDump() const;
    std::string ToJson() const;

    size_t Size() const { return m_items.size(); }
    const SFSDataWrapper& GetElementAt(size_t i) const { return m_items.at(i); }
    const std::vector<SFSDataWrapper>& Items() const { return m_items; }
    void Reserve(size_t n) { m_items.reserve(n); }

    void Add(SFSDataWrapper value);
    void AddNull() { Add({}); }
    void AddBool(bool v) { Add({SFSDataType::BOOL, v}); }
    void AddByte(uint8_t v) { Add({SFSDataType::BYTE, int64_t{v}}); }
    void AddShort(int16_t v) { Add({SFSDataType::SHORT, int64_t{v}}); }
    void AddInt(int32_t v) { Add({SFSDataType::INT, int64_t{v}}); }
    void AddLong(int64_t v) { Add({SFSDataType::LONG, v}); }
    void AddFloat(float v) { Add({SFSDataType::FLOAT, v}); }
    void AddDouble(double v) { Add({SFSDataType::DOUBLE, v}); }
    void AddUtfString(std::optional<std::string> v);
    void AddText(std::optional<std::string> v);
    void AddSFSArray(std::shared_ptr<SFSArray> v);
    void AddSFSObject(std::shared_ptr<SFSObject> v);

    bool operator==(const SFSArray& o) const;

private:
    friend struct Decoder;
    std::vector<SFSDataWrapper> m_items;
};

bool operator==(const SFSDataWrapper& a, const SFSDataWrapper& b);

}  // namespace sfs
