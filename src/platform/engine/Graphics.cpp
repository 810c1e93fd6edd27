/*
 * Blit copies pixels in memory and adds an entry to a bounded history kept in one shared record.
 * RunImageEffects gathers the effects that may run and chains them through pooled temporaries,
 * each destination serving as the next source. It does not call Blit itself, so the history grows
 * only when an effect or other code does.
 */
#include "Graphics.h"

#include <vector>

#include "Camera.h"
#include "GameObject.h"
#include "World.h"
#include "assets/DataAssets.h"
#include "assets/RenderTexture.h"

namespace engine {

namespace {

struct Record {
    std::deque<Graphics::BlitRecord> kept;
    int64_t count = 0;
};

Record& R() {
    static Record r;
    return r;
}

void CopyPixels(const RenderTexture& from, RenderTexture& to) {
    // The destination is created before the source is looked at, so it exists afterwards even when
    // the source has no pixels to give.
    if (!to.Create()) return;
    if (!from.IsCreated()) return;
    const int sw = from.width(), sh = from.height(), dw = to.width(), dh = to.height();
    if (sw == dw && sh == dh) {
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) to.SetPixel(x, y, from.GetPixel(x, y));
        return;
    }
    // Scaling from 4 to 8 columns, x = 5 reads column 5 * 4 / 8 = 2 and x = 7 reads column 3. As x
    // stays below dw, the result stays below sw. The product is taken in 64 bits so it cannot
    // overflow an int.
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            to.SetPixel(x, y, from.GetPixel(static_cast<int>(static_cast<int64_t>(x) * sw / dw),
                                            static_cast<int>(static_cast<int64_t>(y) * sh / dh)));
}

}  // namespace

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination,
                    const std::shared_ptr<Material>& material, int pass) {
    BlitRecord rec;
    rec.source = source;
    rec.destination = destination;
    // Only a null destination means the screen; one that is no longer alive is not, and its sizes
    // stay 0 in the record.
    rec.toScreen = destination == nullptr;
    if (IsAlive(source)) {
        rec.sourceWidth = source->width();
        rec.sourceHeight = source->height();
    }
    if (IsAlive(destination)) {
        rec.destinationWidth = destination->width();
        rec.destinationHeight = destination->height();
        // Copying a texture onto itself would change nothing, so it is only created.
        if (IsAlive(source) && source != destination) CopyPixels(*source, *destination);
        else destination->Create();
    }
    if (IsAlive(material)) {
        rec.shaderName = material->shaderName();
        // A clone, so later changes to the material leave the record as it was.
        rec.values = material->Clone();
    }
    rec.pass = pass;
    Record& r = R();
    r.kept.push_back(std::move(rec));
    while (r.kept.size() > kKeptRecords) r.kept.pop_front();
    // Counts past the trimming: after 300 copies blitCount gives 300 while 256 records are kept.
    ++r.count;
}

const std::deque<Graphics::BlitRecord>& Graphics::blits() { return R().kept; }
int64_t Graphics::blitCount() { return R().count; }
void Graphics::ClearBlitRecord() {
    R().kept.clear();
    R().count = 0;
}

void Graphics::RunImageEffects(Camera& camera) {
    auto go = camera.gameObject();
    if (!go) return;
    // The effects on the camera's object, in component order, that may run now.
    std::vector<std::pair<std::shared_ptr<Behaviour>, ImageEffect*>> effects;
    for (const auto& c : go->GetComponents<Behaviour>()) {
        auto* effect = dynamic_cast<ImageEffect*>(c.get());
        // The shared pointer is stored beside the raw effect pointer to keep the behaviour in
        // memory while the chain runs.
        if (effect && IsAlive(c) && c->isActiveAndEnabled() && c->hasStarted()) effects.emplace_back(c, effect);
    }
    if (effects.empty()) return;
    auto source = RenderTexture::GetTemporary(camera.pixelWidth(), camera.pixelHeight(), 24);
    if (!source) return;
    const auto target = camera.targetTexture();
    std::vector<std::shared_ptr<RenderTexture>> temporaries{source};
    for (std::size_t i = 0; i < effects.size(); ++i) {
        // With three effects the first two write to new temporaries and the third, where i + 1 is
        // 3, writes to the camera's target or the screen.
        std::shared_ptr<RenderTexture> destination =
            i + 1 == effects.size() ? (IsAlive(target) ? target : nullptr)
                                    : RenderTexture::GetTemporary(camera.pixelWidth(), camera.pixelHeight(), 0);
        // The camera's target did not come from the pool, so it must not be handed back to it.
        if (destination && destination != target) temporaries.push_back(destination);
        auto* effect = effects[i].second;
        auto owner = effects[i].first;
        World::Guarded([&] {
            // Checked again here because an earlier effect may have destroyed this one.
            if (IsAlive(owner)) effect->OnRenderImage(source, destination);
        });
        source = destination;
    }
    // Released only after the whole chain, since each temporary is still read by the effect after
    // the one that wrote it.
    for (const auto& t : temporaries) RenderTexture::ReleaseTemporary(t);
}

}  // namespace engine
