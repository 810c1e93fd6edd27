/*
 * Keeps a process-wide table of static method handlers, a record of calls and the current
 * activity, all behind one lock, while each Object guards its own methods, fields and record with
 * a lock of its own. Both kinds of call follow the same path: record the call, copy the handler
 * under the lock, then run it unlocked and turn its failures into JavaException. Pending
 * exceptions stay outside the locks because they belong to a thread.
 */
#include "JavaHost.h"

#include <charconv>

namespace java {

namespace {
struct HostState {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, JavaHost::Handler> handlers;
    std::vector<Call> calls;
    std::shared_ptr<Object> activity;
};
// Built on first use, so handlers can be registered even while other files' static objects are
// still being initialised.
HostState& S() {
    static HostState s;
    return s;
}
thread_local std::optional<std::string> t_pending;

// Gives the shortest text that reads back as the same double, which fits in 32 characters. A float
// was widened before it got here, so Value::Float(0.1f) prints 0.10000000149011612 while
// Value::Double(0.1) prints 0.1. to_chars writes no terminator, hence the end pointer.
std::string Number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

// Quotes tell a null String, printed as null, from the text "null". Quotes inside a text are not
// escaped, and an object shows only its class name.
std::string Value::ToString() const {
    switch (kind) {
        case Kind::Void: return "void";
        case Kind::Int:
        case Kind::Long: return std::to_string(integer);
        case Kind::Float:
        case Kind::Double: return Number(real);
        case Kind::String: return text ? "\"" + *text + "\"" : "null";
        case Kind::Bool: return integer ? "true" : "false";
        case Kind::Object: return object ? object->ClassName() : "null";
    }
    return "?";
}

void JavaHost::RegisterStatic(const std::string& c, const std::string& m, Handler h) {
    std::lock_guard<std::mutex> l(S().lock);
    // Registering the same pair again replaces the earlier handler.
    S().handlers[{c, m}] = std::move(h);
}

void JavaHost::RegisterAnswer(const std::string& c, const std::string& m, const std::string& answer) {
    RegisterStatic(c, m, [answer](const StringMap&) { return Value::String(answer); });
}

void JavaHost::Unregister(const std::string& c, const std::string& m) {
    std::lock_guard<std::mutex> l(S().lock);
    S().handlers.erase({c, m});
}

Value JavaHost::CallStatic(const std::string& c, const std::string& m, const StringMap& args) {
    Handler h;
    {
        std::lock_guard<std::mutex> l(S().lock);
        // Recorded before the lookup, so a call to a missing method also shows up in Calls.
        S().calls.push_back({c, m, args});
        auto it = S().handlers.find({c, m});
        // A copy, so the handler stays valid if it is unregistered or replaced while it runs. An
        // empty handler is treated as missing below.
        if (it != S().handlers.end()) h = it->second;
    }
    if (!h) throw JavaException("java.lang.NoSuchMethodError: no static method " + m + " in class " + c);
    try {
        return h(args);  // outside the lock: a handler may call back
    } catch (const JavaException&) {
        throw;
    } catch (const std::exception& e) {
        throw JavaException(c + "." + m + " threw: " + e.what());
    }
}

void JavaHost::SetPendingException(std::string message) { t_pending = std::move(message); }

std::optional<std::string> JavaHost::TakePendingException() {
    std::optional<std::string> out;
    // The swap leaves the thread's slot empty, so a second take returns nothing until another
    // exception is set.
    out.swap(t_pending);
    return out;
}

bool JavaHost::HasStatic(const std::string& c, const std::string& m) {
    std::lock_guard<std::mutex> l(S().lock);
    return S().handlers.count({c, m}) != 0;
}

std::vector<Call> JavaHost::Calls() {
    std::lock_guard<std::mutex> l(S().lock);
    return S().calls;
}

std::vector<Call> JavaHost::CallsTo(const std::string& c, const std::string& m) {
    std::lock_guard<std::mutex> l(S().lock);
    std::vector<Call> out;
    for (auto& call : S().calls)
        if (call.className == c && call.method == m) out.push_back(call);
    return out;
}

void JavaHost::ClearCalls() {
    std::lock_guard<std::mutex> l(S().lock);
    S().calls.clear();
}

// ---- objects ------------------------------------------------------------------------------

void Object::RegisterMethod(const std::string& name, Method method) {
    std::lock_guard<std::mutex> l(m_lock);
    m_methods[name] = std::move(method);
}

void Object::SetIntField(const std::string& name, int32_t value) {
    std::lock_guard<std::mutex> l(m_lock);
    m_intFields[name] = value;
}

// Works like CallStatic on one object. The method runs after m_lock is released, so it may call
// other methods of this object or change its fields.
Value Object::CallMethod(const std::string& name, const std::vector<Value>& args) {
    Method m;
    {
        std::lock_guard<std::mutex> l(m_lock);
        std::string line = name + "(";
        // With the arguments Int(1) and String("a"), a method named put is recorded as put(1,
        // "a"). ToString reads an object's class name without locking, so passing this very object
        // as an argument does not deadlock.
        for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].ToString();
        m_calls.push_back(line + ")");
        auto it = m_methods.find(name);
        if (it != m_methods.end()) m = it->second;
    }
    if (!m) throw JavaException("java.lang.NoSuchMethodError: no method " + name + " in class " + m_className);
    try {
        return m(args);
    } catch (const JavaException&) {
        throw;
    } catch (const std::exception& e) {
        throw JavaException(m_className + "." + name + " threw: " + e.what());
    }
}

int32_t Object::GetIntField(const std::string& name) const {
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_intFields.find(name);
    // A field that was never set throws instead of reading as 0, so the two cases stay distinct.
    if (it == m_intFields.end()) throw JavaException("java.lang.NoSuchFieldError: no int field " + name + " in class " + m_className);
    return it->second;
}

std::vector<std::string> Object::Calls() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_calls;
}

void Object::ClearCalls() {
    std::lock_guard<std::mutex> l(m_lock);
    m_calls.clear();
}

// The caller gets a share in the object, which keeps it alive even if SetCurrent replaces it
// meanwhile.
std::shared_ptr<Object> HostActivity::Current() {
    std::lock_guard<std::mutex> l(S().lock);
    return S().activity;
}

void HostActivity::SetCurrent(std::shared_ptr<Object> activity) {
    std::lock_guard<std::mutex> l(S().lock);
    S().activity = std::move(activity);
}

}  // namespace java
