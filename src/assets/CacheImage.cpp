/*
 * Loads an image from a URL or from a PNG on disk and hands it to one callback as Base64 text plus
 * its size. DownLoad starts SlectLoadTexture on the stored component, which passes on to the
 * network or the local routine; a failed network load falls back to the local one if the file
 * exists. A network load delivers the downloaded bytes and a local load the stored file's bytes,
 * so the two texts can differ for one image. The callback and the component are static and so
 * shared by all instances.
 */
#include "CacheImage.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/assets/Texture2D.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"
#include "files/AtomicFile.h"
#include "files/Base64.h"
#include "network/NetworkState.h"

namespace Orv {

std::shared_ptr<CacheImage> CacheImage::instences;
std::shared_ptr<CacheImage::CacheEvent> CacheImage::cacheEvent;
std::weak_ptr<engine::Behaviour> CacheImage::s_runner;

namespace {

bool IsFile(const std::string& p) {
    std::error_code ec;
    // The error_code overload does not throw; a failed query counts as no file.
    return std::filesystem::is_regular_file(p, ec);
}

std::shared_ptr<engine::Coroutine> AsRoutine(engine::Coroutine&& c) {
    return std::make_shared<engine::Coroutine>(std::move(c));
}

}  // namespace

CacheImage::CacheImage() : path(engine::Application::persistentDataPath()) {}

std::shared_ptr<CacheImage> CacheImage::Cache(const std::shared_ptr<engine::Behaviour>& mb,
                                              std::shared_ptr<CacheEvent> callback) {
    cacheEvent = std::move(callback);
    s_runner = mb;
    // Made through make_shared because the routines call shared_from_this, which needs an owning
    // shared_ptr.
    if (!instences) instences = std::make_shared<CacheImage>();
    return instences;
}

bool CacheImage::IsPlainIdentifier(const std::string& identifyId) {
    if (identifyId == "." || identifyId == "..") return false;
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the string
    // would end before it.
    return identifyId.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string CacheImage::CacheFilePath(const std::string& identifyId) const {
    std::string file = name;
    // The identifier replaces the placeholder: avatar7 becomes avatar7.png. This relies on name
    // containing {0}, since find would otherwise return npos and replace would throw.
    file.replace(file.find("{0}"), 3, identifyId);
    return (std::filesystem::path(path) / file).string();
}

void CacheImage::DownLoad(const std::string& url, const std::string& identifyId) {
    auto runner = s_runner.lock();
    if (!engine::IsAlive(runner) || !IsPlainIdentifier(identifyId)) return;
    runner->StartCoroutine(SlectLoadTexture(url, identifyId));
}

// The strings are taken by value so that the coroutine frame owns them across its suspensions.
engine::Coroutine CacheImage::SlectLoadTexture(std::string url, std::string identifyId) {
    const auto self = shared_from_this();  // the routine keeps its object
    if (!IsPlainIdentifier(identifyId)) co_return;
    auto load = engine::Yield::Routine(url.empty() ? AsRoutine(LoadLocalTexture(url, identifyId))
                                                   : AsRoutine(LoadNetWorkTexture(url, identifyId)));
    co_yield load;
}

engine::Coroutine CacheImage::LoadTexture(std::string url, std::string identifyId) {
    const auto self = shared_from_this();
    if (url.empty() || !IsPlainIdentifier(identifyId)) co_return;
    // The disk is checked once, before the load starts; a stored copy is used however old it is.
    auto load = engine::Yield::Routine(IsFile(CacheFilePath(identifyId)) ? AsRoutine(LoadLocalTexture(url, identifyId))
                                                                         : AsRoutine(LoadNetWorkTexture(url, identifyId)));
    co_yield load;
}

engine::Coroutine CacheImage::LoadNetWorkTexture(std::string url, std::string identifyId) {
    const auto self = shared_from_this();
    if (!IsPlainIdentifier(identifyId)) co_return;
    std::string target, uriError;
    // An address that is not an absolute URI ends the routine; the engine logs the exception.
    if (!engine::Uri::TryParseAbsolute(url, target, uriError)) throw std::invalid_argument(uriError);
    auto www = engine::WebRequest::Get(target);
    www->SendWebRequest();
    auto download = engine::Yield::Operation(www);
    co_yield download;

    const std::string file = CacheFilePath(identifyId);
    const bool failed = !www->error().empty();
    if (failed && IsFile(file)) {
        engine::Debug::Log("Failed to load image: " + url + ", " + www->error());
        auto local = engine::Yield::Routine(AsRoutine(LoadLocalTexture(url, identifyId)));
        co_yield local;
        co_return;
    }

    try {
        const auto reach = network::NetworkState::internetReachability();
        // Without a network the routine ends here: nothing is stored and the callback is not
        // called.
        if (reach == network::NetworkReachability::NotReachable) co_return;
        engine::Debug::Log(network::ToString(reach));
        // A failed download gives no bytes, so it fails to decode below and stores nothing.
        const std::vector<uint8_t> noBytes;
        const std::vector<uint8_t>& bytes = failed ? noBytes : www->data();
        auto texture = std::make_shared<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
        if (!texture->LoadImage(bytes)) throw std::runtime_error("the downloaded bytes are not an image");
        texture->Apply();
        const std::vector<uint8_t> png = texture->EncodeToPNG();
        // Checked before the writer is made, so a failed encoding leaves the stored file as it
        // was.
        if (png.empty()) throw std::runtime_error("the image could not be encoded");
        // Readers of the cache file see the old copy or the whole new one, never a torn write.
        AtomicFileWriter writer(file);
        writer.Write(png.data(), png.size());
        writer.Commit();
        // This comes after the commit, so the copy stays stored even when there is no callback;
        // the throw lands in the catch below.
        if (!cacheEvent) throw std::runtime_error("no result callback is set");
        cacheEvent->Invoke(Base64Encode(bytes), texture->width(), texture->height());
    } catch (...) {
        // An exception from decoding, storing or the callback ends here with a log line and is not
        // rethrown.
        engine::Debug::Log("1111");
    }
}

engine::Coroutine CacheImage::LoadLocalTexture(std::string url, std::string identifyId) {
    const auto self = shared_from_this();
    if (!IsPlainIdentifier(identifyId)) co_return;
    auto www = engine::WebRequest::Get(engine::Uri::FromFilePath(CacheFilePath(identifyId)));
    www->SendWebRequest();
    auto read = engine::Yield::Operation(www);
    co_yield read;

    // A failed read gives no bytes and no image: "" with width and height 0.
    const std::vector<uint8_t> noBytes;
    const std::vector<uint8_t>& bytes = www->error().empty() ? www->data() : noBytes;
    int width = 0, height = 0;
    if (auto texture = std::make_shared<engine::Texture2D>(1, 1); texture->LoadImage(bytes)) {
        width = texture->width();
        height = texture->height();
    }
    if (!cacheEvent) throw std::runtime_error("CacheImage: no result callback is set");
    // The stored bytes are sent as read, even when they do not decode; the size is then 0 x 0.
    cacheEvent->Invoke(Base64Encode(bytes), width, height);
}

}  // namespace Orv
