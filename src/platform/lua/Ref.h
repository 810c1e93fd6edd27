#pragma once
// Shared references to script functions and tables. Every copy of a handle shares one registry
// reference; when the last copy goes (on any thread) the reference is queued and released on the
// main thread at the state's next release step. A handle whose state has closed fails with
// ReleasedError and never touches the dead state.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lua/Error.h"
#include "lua/Lua.h"

namespace lua {

namespace detail {

// The part of a state that outlives it: whether it is open, and the release queue that worker
// threads may write to.
struct Anchor {
    lua_State* L = nullptr;       // main thread of the open state; null once closed (main thread only)
    uint64_t generation = 0;

    std::mutex mutex;             // guards the two fields below, the only ones other threads touch
    std::vector<int> pending;
    bool closed = false;

    void QueueRelease(int ref);
};

// One registry reference. `frames` holds the stack base of each open call on it, innermost last,
// so that a call can start while another call of the same function is still open.
struct RefCell {
    RefCell(std::shared_ptr<Anchor> a, int r) : anchor(std::move(a)), ref(r) {}
    ~RefCell() { anchor->QueueRelease(ref); }
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;

    std::shared_ptr<Anchor> anchor;
    int ref;
    std::vector<int> frames;
};

// The main thread of the cell's open state, or ReleasedError.
lua_State* LiveState(const RefCell* cell);
// The reference for the function or table at `idx`: one per distinct value per state.
std::shared_ptr<RefCell> CellFor(lua_State* L, int idx);

}  // namespace detail

class RefHandle {
public:
    // True while this handle holds a reference and its state is open.
    bool IsValid() const { return m_cell && m_cell->anchor->L != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // The registry reference number (LUA_NOREF when empty); one per distinct value per state,
    // so two handles name the same value exactly when their ids (and states) match.
    int Id() const { return m_cell ? m_cell->ref : LUA_NOREF; }
    uint64_t Generation() const { return m_cell ? m_cell->anchor->generation : 0; }
    // Drops this holder only; the reference goes when its last holder goes.
    void Reset() { m_cell.reset(); }
    // Pushes the referenced value onto L (a thread of the same state).
    void PushValue(lua_State* L) const;
    // Equal when both name the same live value, or when neither names a live one.
    bool operator==(const RefHandle& other) const;

protected:
    RefHandle() = default;
    explicit RefHandle(std::shared_ptr<detail::RefCell> cell) : m_cell(std::move(cell)) {}
    lua_State* Live() const { return detail::LiveState(m_cell.get()); }

    std::shared_ptr<detail::RefCell> m_cell;
};

class FunctionRef : public RefHandle {
public:
    FunctionRef() = default;
    explicit FunctionRef(std::shared_ptr<detail::RefCell> cell) : RefHandle(std::move(cell)) {}

    // The call protocol, for callers that push arguments one by one:
    //   f.BeginPCall(); f.Push(a); f.Push(b); f.PCall(); x = f.Result<int>(); f.EndPCall();
    // BeginPCall on a released handle throws ReleasedError and pushes nothing. PCall keeps every
    // result; on a script error it ends the call (stack back to where it was) and throws
    // lua::Error with the message and traceback. Calls nest: each EndPCall closes the innermost.
    void BeginPCall();
    template <class T>
    void Push(const T& value);
    void PCall();
    int ResultCount() const;
    template <class T>
    T Result(int i = 1) const;
    void EndPCall() noexcept;

    // The whole protocol in one call; R = void drops the results.
    template <class R = void, class... A>
    R Call(const A&... args);
    // The same, with `none` when the function returns nothing.
    template <class R, class... A>
    R CallOr(R none, const A&... args);
};

class TableRef : public RefHandle {
public:
    TableRef() = default;
    explicit TableRef(std::shared_ptr<detail::RefCell> cell) : RefHandle(std::move(cell)) {}

    // Raw access (no metamethods), so it cannot run script code.
    template <class V>
    V Get(const std::string& key) const;
    template <class V>
    V Get(int index) const;
    template <class V>
    void Set(const std::string& key, const V& value);
    template <class V>
    void Set(int index, const V& value);
    int Length() const;

private:
    template <class V>
    V ReadTop(lua_State* L, int top) const;
};

}  // namespace lua
