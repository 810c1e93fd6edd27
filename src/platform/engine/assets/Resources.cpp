/*
 * Keeps a path-keyed table of built-in objects and the list of collection hooks in one static
 * store that S() hands to every method here. Load looks in the table first, builds a template
 * through its builder on demand, and turns to the installed package only for paths the table
 * lacks. UnloadUnusedAssets sweeps at once but completes its operation through PostToLaterFrame,
 * which posts itself again until the frame stamp has passed. GC::Collect releases references and
 * then calls the hooks. Nothing is locked, so all of it belongs on the main thread.
 */
#include "Resources.h"

#include <zip.h>

#include <map>
#include <string_view>
#include <vector>

#include "../Application.h"
#include "../Debug.h"
#include "../MainThreadContext.h"
#include "../Time.h"
#include "AssetBundle.h"
#include "AssetInternal.h"
#include "DataAssets.h"
#include "ObjectTemplate.h"

namespace engine {

namespace {

// Either `builder` is set and `object` caches what it last made, or `builder` is empty and
// `object` is what the caller added.
struct Entry {
    Resources::TemplateBuilder builder;
    bool rect = false;
    std::shared_ptr<Object> object;
};

struct Store {
    std::map<std::string, Entry> entries;
    std::size_t lastUnloaded = 0;
    std::vector<std::pair<int64_t, std::function<void()>>> collectHooks;
    int64_t nextToken = 1;
};

// A function-local static is constructed on first use, so a registration made during static
// initialisation still finds a ready store.
Store& S() {
    static Store s;
    return s;
}

std::string LastPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root is marked as a template before the builder runs, so the components the builder adds do
// not wake. A builder that throws a std::exception has its half-filled root destroyed; other
// exception types pass through to the caller of Load.
std::shared_ptr<GameObject> MakeTemplate(const std::string& path, const Entry& e) {
    auto root = GameObject::Create(LastPart(path), e.rect);
    MarkTemplate(root, true);
    try {
        e.builder(root);
    } catch (const std::exception& ex) {
        Debug::LogError("Resources: the built-in template '" + path + "' cannot be made: " + ex.what());
        assetdetail::DestroyAsset(root);
        return nullptr;
    }
    return root;
}

// Whether the package entry `entry` is "resources/<path>.<extension>".
bool IsPackagedResource(std::string_view entry, const std::string& path) {
    // With the path "ui/help", "resources/ui/help.txt" matches. The last dot starts the extension,
    // so "resources/data.tar.gz" answers to "data.tar" and not to "data". A dot followed by a
    // slash belongs to a folder name, so "resources/a.b/c" has no extension and is refused.
    constexpr std::string_view kFolder = "resources/";
    if (entry.substr(0, kFolder.size()) != kFolder) return false;
    entry.remove_prefix(kFolder.size());
    const size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || entry.find('/', dot) != std::string_view::npos) return false;
    return entry.substr(0, dot) == path;
}

// A text resource packaged with the application: an entry of the installed package outside its
// asset folder, read as stored. Null when there is none; an unreadable one is logged.
std::shared_ptr<TextAsset> LoadPackagedText(const std::string& path) {
    const std::string& package = Application::packagePath();
    if (package.empty() || path.empty()) return nullptr;
    int code = 0;
    zip_t* za = zip_open(package.c_str(), ZIP_RDONLY, &code);
    if (!za) return nullptr;
    std::shared_ptr<TextAsset> found;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // The first matching entry in package order ends the search, whether it could be read or not;
    // a second extension under the same path is not tried.
    for (zip_int64_t i = 0; i < count && !found; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name || !IsPackagedResource(name, path)) continue;
        zip_stat_t st;
        zip_file_t* f = nullptr;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::vector<uint8_t> bytes(f ? static_cast<size_t>(st.size) : 0);
        // A short read counts as a failure, so a truncated text is not returned.
        const bool whole = f && zip_fread(f, bytes.data(), bytes.size()) == static_cast<zip_int64_t>(bytes.size());
        if (f) zip_fclose(f);
        if (!whole) {
            Debug::LogError(std::string("Resources: the packaged resource '") + name + "' cannot be read: " + zip_strerror(za));
            break;
        }
        found = std::make_shared<TextAsset>(std::move(bytes));
        found->SetName(path);
    }
    // The archive was only read, so it is closed by discarding it; there are no changes to write
    // back.
    zip_discard(za);
    return found;
}

}  // namespace

// Replacing an entry drops the store's reference to the earlier object without destroying it;
// holders keep theirs, and the next Load builds anew.
void Resources::AddTemplate(const std::string& path, TemplateBuilder builder, bool rect) {
    S().entries[path] = Entry{std::move(builder), rect, nullptr};
}

void Resources::Add(const std::string& path, std::shared_ptr<Object> object) {
    S().entries[path] = Entry{nullptr, false, std::move(object)};
}

bool Resources::Remove(const std::string& path) { return S().entries.erase(path) != 0; }

// An entry hides the package even when it yields null: an added object that was destroyed is not
// looked for there, since without a builder it cannot be remade. After a failed build the cached
// object stays null, so the next Load runs the builder again.
std::shared_ptr<Object> Resources::Load(const std::string& path) {
    auto it = S().entries.find(path);
    if (it == S().entries.end()) return LoadPackagedText(path);
    Entry& e = it->second;
    if (e.builder && !IsAlive(e.object)) e.object = MakeTemplate(path, e);
    return IsAlive(e.object) ? e.object : nullptr;
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    S().lastUnloaded = AssetBundle::SweepUnusedAssets();
    ReleaseDestroyedReferences();
    auto op = std::make_shared<AsyncOperation>();
    // The lambda holds the operation, so it completes even if the caller drops the returned
    // pointer.
    assetdetail::PostToLaterFrame(assetdetail::FrameStamp::Now(), [op] { op->Complete(); });
    return op;
}

std::size_t Resources::lastUnloadedCount() { return S().lastUnloaded; }

namespace assetdetail {

FrameStamp FrameStamp::Now() { return {Time::frameCount(), Time::realtimeSinceStartup()}; }

bool FrameStamp::Passed() const { return Time::frameCount() > frame || Time::realtimeSinceStartup() > realtime; }

// The original stamp is handed on with each repost, so the wait is measured from the request. A
// request stamped in frame 10 and drained in frame 10 at the same realtime is posted again; in
// frame 11 it runs. The lambda is mutable so that `fn` can be moved on instead of copied.
void PostToLaterFrame(FrameStamp asked, std::function<void()> fn) {
    MainThreadContext::Post([asked, fn = std::move(fn)]() mutable {
        if (asked.Passed()) fn();
        else PostToLaterFrame(asked, std::move(fn));  // posts made in a drain wait for the next
    });
}

void DestroyAsset(const std::shared_ptr<Object>& asset) {
    Object::DestroyImmediate(asset);
    if (auto go = std::dynamic_pointer_cast<GameObject>(asset)) ReleaseReferences(go);
}

}  // namespace assetdetail

// Tokens count up from 1 and are not reused, so 0 never names a hook.
int64_t GC::AddCollectHook(std::function<void()> hook) {
    const int64_t token = S().nextToken++;
    S().collectHooks.emplace_back(token, std::move(hook));
    return token;
}

// An unknown token is ignored. The loop must end at the erase, which invalidates the iterator.
void GC::RemoveCollectHook(int64_t token) {
    auto& hooks = S().collectHooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->first == token) {
            hooks.erase(it);
            return;
        }
}

void GC::Collect() {
    ReleaseDestroyedReferences();
    // Iterating over a copy lets a hook add or remove hooks. One added during the pass waits for
    // the next Collect, and one removed during it may still run this time.
    auto hooks = S().collectHooks;
    for (auto& h : hooks) {
        try {
            if (h.second) h.second();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("GC: a collect hook failed: ") + e.what());
        }
    }
}

}  // namespace engine
