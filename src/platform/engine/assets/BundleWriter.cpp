/*
 * Collects named assets in memory and turns them into a zip archive with a JSON index, as bytes or
 * as a file. Adding an asset only stores it; names are checked when the bundle is written, before
 * any archive work starts. The index and the archive's entries come from separate loops, which
 * agree because both derive an entry's name from the same position, kind and bytes. Writing a file
 * builds the whole archive in memory first, so a failure up to that point leaves the disk
 * untouched.
 */
#include "BundleWriter.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "BundleArchive.h"
#include "BundleFormat.h"
#include "ImageCodec.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Fixed entry times make equal content give equal files.
constexpr time_t kEntryTime = 946684800;  // 2000-01-01

// The constant false lets callers fail in one return statement; a null `error` just drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Index() and WriteToMemory() each call this for the same item, so the result may depend on
// nothing but the arguments, or the index would name entries the archive lacks. The position keeps
// entry names unique whatever the assets are called: a PNG texture added third becomes
// "assets/2.png". Texture bytes of neither image format get "bin" instead of an error.
std::string EntryName(std::size_t i, AssetKind kind, const std::vector<uint8_t>& bytes) {
    std::string ext = "json";
    if (kind == AssetKind::Texture) {
        const ImageFormat f = SniffImageFormat(bytes.data(), bytes.size());
        ext = f == ImageFormat::Jpeg ? "jpg" : f == ImageFormat::Png ? "png" : "bin";
    } else if (kind == AssetKind::Text || kind == AssetKind::Skeleton) {
        ext = "bytes";
    }
    return "assets/" + std::to_string(i) + "." + ext;
}

bool AddEntry(zip_t* za, const std::string& name, const std::vector<uint8_t>& bytes, bool store, std::string* error) {
    // The final 0 leaves the buffer with the caller. libzip does not copy it and reads it when the
    // archive is closed, so `bytes` must stay alive and unchanged until zip_close.
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!src) return Fail(error, "cannot add '" + name + "': " + zip_strerror(za));
    const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive owns the source only after a successful add; here it is still ours to free.
        zip_source_free(src);
        return Fail(error, "cannot add '" + name + "': " + zip_strerror(za));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_mtime(za, i, kEntryTime, 0) < 0)
        return Fail(error, "cannot describe '" + name + "': " + zip_strerror(za));
    return true;
}

// The archive's bytes once it has been closed into its memory source.
bool TakeBytes(zip_source_t* src, std::vector<uint8_t>& out, std::string* error) {
    if (zip_source_open(src) < 0) return Fail(error, "cannot read the written bundle back");
    bool ok = zip_source_seek(src, 0, SEEK_END) == 0;
    // The position at the end is the size; -1 marks a failed seek and makes the next line fail
    // too.
    const zip_int64_t size = ok ? zip_source_tell(src) : -1;
    ok = size >= 0 && zip_source_seek(src, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        // A short read counts as a failure, not only a reported error.
        ok = zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(src);
    return ok || Fail(error, "cannot read the written bundle back");
}

}  // namespace

void BundleWriter::Add(AssetKind kind, const std::string& name, std::vector<uint8_t> bytes) {
    m_items.push_back({kind, name, std::move(bytes)});
}

void BundleWriter::Add(AssetKind kind, const std::string& name, const std::string& bytes) {
    Add(kind, name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// dump() throws for a string that is not valid UTF-8, and then no asset is added.
void BundleWriter::AddJson(AssetKind kind, const std::string& name, const nlohmann::json& doc) { Add(kind, name, doc.dump()); }

bool BundleWriter::Check(std::string* error) const {
    if (m_name.empty()) return Fail(error, "the bundle has no name");
    std::unordered_set<std::string> seen;
    for (const auto& item : m_items) {
        if (item.name.empty()) return Fail(error, std::string("a ") + AssetKindName(item.kind) + " has no name");
        // The kind is part of the key, so a texture "Icon" and a text "icon" may share a bundle,
        // while textures "Icon" and "ICON" may not.
        if (!seen.insert(std::string(AssetKindName(item.kind)) + "/" + AsciiLower(item.name)).second)
            return Fail(error, std::string("the bundle '") + m_name + "' holds two of the " + AssetKindName(item.kind) +
                                   " '" + item.name + "' (names are compared regardless of letter case)");
    }
    return true;
}

nlohmann::json BundleWriter::Index() const {
    nlohmann::json assets = nlohmann::json::array();
    for (std::size_t i = 0; i < m_items.size(); ++i)
        assets.push_back({{"name", m_items[i].name},
                          {"kind", AssetKindName(m_items[i].kind)},
                          {"entry", EntryName(i, m_items[i].kind, m_items[i].bytes)}});
    return {{"format", bundleformat::kFormat}, {"version", bundleformat::kVersion}, {"name", m_name}, {"assets", assets}};
}

bool BundleWriter::WriteToMemory(std::vector<uint8_t>& out, std::string* error) const {
    if (!Check(error)) return false;
    const std::string indexText = Index().dump(1);
    // Kept in a local of the whole function because the archive reads it only in zip_close.
    const std::vector<uint8_t> index(indexText.begin(), indexText.end());
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &zerr) : nullptr;
    if (!za) {
        // A failed open leaves the source with us; a successful one hands it to the archive.
        if (src) zip_source_free(src);
        zip_error_fini(&zerr);
        return Fail(error, "cannot start a zip archive in memory");
    }
    zip_error_fini(&zerr);
    zip_source_keep(src);  // the archive's bytes stay in `src` after zip_close
    bool ok = AddEntry(za, bundleformat::kIndexEntry, index, false, error);
    for (std::size_t i = 0; ok && i < m_items.size(); ++i) {
        const auto& item = m_items[i];
        // Images are compressed already; storing them lets a load read them without inflating.
        ok = AddEntry(za, EntryName(i, item.kind, item.bytes), item.bytes, item.kind == AssetKind::Texture, error);
    }
    if (!ok) {
        // Discarding drops the archive's reference to `src`, and the free below drops the one
        // taken by zip_source_keep. Each way out from here on needs that free.
        zip_discard(za);
        zip_source_free(src);
        return false;
    }
    if (zip_close(za) < 0) {
        // The text belongs to the archive, so it is copied before the discard. A failed zip_close
        // leaves the archive open, which is why it must still be discarded.
        const std::string why = zip_strerror(za);
        zip_discard(za);
        zip_source_free(src);
        return Fail(error, "cannot finish the zip archive: " + why);
    }
    ok = TakeBytes(src, out, error);
    zip_source_free(src);
    return ok;
}

bool BundleWriter::WriteFile(const std::string& path, std::string* error) const {
    std::vector<uint8_t> bytes;
    if (!WriteToMemory(bytes, error)) return false;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // With no parent folder in the path `ec` is still clear, and a folder that already exists is
    // no error.
    if (ec) return Fail(error, "cannot make the folder of '" + path + "': " + ec.message());
    // The process id keeps two processes writing the same bundle apart, and staying in the
    // target's folder keeps the rename within one file system.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // One check covers opening, writing and closing, since a failed stream stays failed. It
        // comes after close() so that an error while flushing the last bytes is seen as well.
        if (!out) {
            fs::remove(temp, ec);
            return Fail(error, "cannot write '" + temp + "'");
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Fail(error, "cannot put the bundle at '" + path + "': " + ec.message());
    }
    return true;
}

}  // namespace engine
