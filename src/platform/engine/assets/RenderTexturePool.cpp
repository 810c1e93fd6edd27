// The pool of temporary render textures.
#include <algorithm>
#include <string>

#include "../Debug.h"
#include "RenderTexture.h"

namespace engine {

namespace {

// Free textures kept for reuse; more are destroyed on release.
constexpr std::size_t kMaxPooled = 32;

// Free textures are owned here. Those handed out are only observed, so one the borrower simply
// drops is freed and its entry expires.
struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> free;
    std::vector<std::weak_ptr<RenderTexture>> held;
};

Pool& P() {
    static Pool p;
    return p;
}

}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                                           FilterMode filter) {
    if (width < 1 || height < 1) {
        Debug::LogError("RenderTexture.GetTemporary: a temporary texture needs a size of at least 1 x 1, asked " +
                        std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    Pool& p = P();
    // Runs the request through the constructor's clamping so that it compares with stored values:
    // 9000 x 10 at depth 20 matches a free 8192 x 10 at depth 24. It allocates no pixels.
    const RenderTexture probe(width, height, depth, format);
    std::shared_ptr<RenderTexture> rt;
    auto it = std::find_if(p.free.begin(), p.free.end(), [&](const std::shared_ptr<RenderTexture>& t) {
        return IsAlive(t) && t->width() == probe.width() && t->height() == probe.height() && t->depth() == probe.depth() &&
               t->format() == format;
    });
    if (it != p.free.end()) {
        rt = *it;
        p.free.erase(it);
    } else {
        rt = std::make_shared<RenderTexture>(width, height, depth, format);
        rt->SetName("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
    }
    rt->filterMode = filter;
    // A pooled texture lost its pixels on release, so the borrower starts from transparent black
    // either way.
    rt->Create();
    p.held.erase(std::remove_if(p.held.begin(), p.held.end(), [](const auto& w) { return w.expired(); }), p.held.end());
    p.held.push_back(rt);
    return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    // An expired entry locks to null and would match a null texture below.
    if (!texture) return;
    Pool& p = P();
    auto it = std::find_if(p.held.begin(), p.held.end(), [&](const auto& w) { return w.lock() == texture; });
    if (it == p.held.end()) return;
    // Leaving `held` first is what makes a second release find nothing and do nothing.
    p.held.erase(it);
    texture->Release();
    if (IsAlive(texture) && p.free.size() < kMaxPooled) p.free.push_back(texture);
    else if (IsAlive(texture)) Object::Destroy(texture);
}

int RenderTexture::temporaryHeldCount() {
    auto& h = P().held;
    // A texture destroyed while on loan is not counted, though its entry may remain.
    return static_cast<int>(std::count_if(h.begin(), h.end(), [](const auto& w) { return IsAlive(w.lock()); }));
}

int RenderTexture::temporaryPooledCount() { return static_cast<int>(P().free.size()); }

void RenderTexture::ClearTemporaryPool() {
    // The list is taken out first, so destroying textures cannot disturb the one being walked.
    auto free = std::move(P().free);
    P().free.clear();
    for (auto& t : free)
        if (IsAlive(t)) Object::Destroy(t);
}

}  // namespace engine
