#pragma once
// The host's Java side, as the framework reaches it: static methods of named classes that take a
// string dictionary and answer with a value of the kind the caller asks for, and the host
// activity, an object whose instance methods are called by name with typed arguments. The
// player and the tests register what the methods do and read what was sent. A method that is
// not registered is missing: calling it throws, as a Java call of a method that does not exist
// does.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/StringDictionary.h"

namespace java {

using StringMap = collections::StringDictionary;

class Object;

// A Java value: nothing, int, float, long, double, String (may be null), boolean or object.
struct Value {
    enum class Kind { Void, Int, Float, Long, Double, String, Bool, Object };
    Kind kind = Kind::Void;
    int64_t integer = 0;
    double real = 0;
    std::optional<std::string> text;
    std::shared_ptr<Object> object;

    static Value Int(int32_t v) { return {Kind::Int, v, 0, {}, {}}; }
    static Value Long(int64_t v) { return {Kind::Long, v, 0, {}, {}}; }
    static Value Float(float v) { return {Kind::Float, 0, v, {}, {}}; }
    static Value Double(double v) { return {Kind::Double, 0, v, {}, {}}; }
    static Value String(std::optional<std::string> v) { return {Kind::String, 0, 0, std::move(v), {}}; }
    static Value Bool(bool v) { return {Kind::Bool, v ? 1 : 0, 0, {}, {}}; }
    static Value Of(std::shared_ptr<Object> o) { return {Kind::Object, 0, 0, {}, std::move(o)}; }
    std::string ToString() const;
};

// A Java exception: what a missing method, a missing field or a throwing method raise.
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Call {
    std::string className;
    std::string method;
    StringMap args;
};

class JavaHost {
public:
    using Handler = std::function<Value(const StringMap& args)>;

    // What `className.method` does; a handler may throw (a Java exception).
    static void RegisterStatic(const std::string& className, const std::string& method, Handler handler);
    // A method that answers the same text (or nothing, for a void call) every time.
    static void RegisterAnswer(const std::string& className, const std::string& method, const std::string& answer);
    static void Unregister(const std::string& className, const std::string& method);
    static bool HasStatic(const std::string& className, const std::string& method);

    // Calls a static method; every call is recorded. Throws JavaException when the method is
    // missing or throws.
    static Value CallStatic(const std::string& className, const std::string& method, const StringMap& args = {});

    // A Java exception left pending on this thread by a call that could not raise it (one made
    // through the native library's C interface); taking it clears it.
    static void SetPendingException(std::string message);
    static std::optional<std::string> TakePendingException();

    static std::vector<Call> Calls();
    static std::vector<Call> CallsTo(const std::string& className, const std::string& method);
    static void ClearCalls();
};

// A Java object with instance methods called by name, int fields, and a record of its calls.
class Object : public std::enable_shared_from_this<Object> {
public:
    using Method = std::function<Value(const std::vector<Value>& args)>;

    explicit Object(std::string className) : m_className(std::move(className)) {}
    const std::string& ClassName() const { return m_className; }

    void RegisterMethod(const std::string& name, Method method);
    void SetIntField(const std::string& name, int32_t value);

    // Throws JavaException when the method or field does not exist or the method throws.
    Value CallMethod(const std::string& name, const std::vector<Value>& args = {});
    int32_t GetIntField(const std::string& name) const;

    // Each call as "name(arg, ...)", texts quoted.
    std::vector<std::string> Calls() const;
    void ClearCalls();

private:
    std::string m_className;
    mutable std::mutex m_lock;
    std::map<std::string, Method> m_methods;
    std::map<std::string, int32_t> m_intFields;
    std::vector<std::string> m_calls;
};

// The application's current Android activity; null when the host has none.
class HostActivity {
public:
    static std::shared_ptr<Object> Current();
    static void SetCurrent(std::shared_ptr<Object> activity);
};

}  // namespace java
