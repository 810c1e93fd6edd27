// The engine stand-in's asset classes as scripts see them (module "Engine"): what asset loads
// hand over, with the few read-only members a script needs to tell one asset from another.
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture2D.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using namespace engine;

namespace {
// Both size accessors take the base class, so one pair serves the Texture, RenderTexture and
// Texture2D registrations.
int TextureWidth(Texture& t) { return t.width(); }
int TextureHeight(Texture& t) { return t.height(); }
int RenderDepth(RenderTexture& t) { return t.depth(); }
// Passes the three numbers on in the constructor's order without a range check of its own. The
// shared pointer makes the script a co-owner of the new texture.
std::shared_ptr<RenderTexture> MakeRenderTexture(int width, int height, int depth) {
    return std::make_shared<RenderTexture>(width, height, depth);
}
// Returned by value as a shared pointer, so whoever holds the result co-owns the texture.
std::shared_ptr<Texture2D> SpriteTexture(Sprite& s) { return s.texture(); }
// Rect and pivot are returned by value, so changing the result does not change the sprite.
Rect SpriteRect(Sprite& s) { return s.rect(); }
Vector2 SpritePivot(Sprite& s) { return s.pivot(); }
int AtlasCount(SpriteAtlas& a) { return a.spriteCount(); }
std::string Text(TextAsset& t) { return t.text(); }
std::string ShaderNameOf(Material& m) { return m.shaderName(); }
// Returns the whole list by value; the asset's own list is not exposed to changes made on the
// result.
std::vector<std::string> PlayableNames(BindingAsset& b) { return b.playableName; }
}  // namespace

void Engine_TextureWrap::Register(lua::Registrar& r) {
    r.BeginClass<Texture, Object>("Texture");
    // The null second accessor is what makes a member read-only; the other asset members here are
    // registered the same way.
    r.RegVar("width", lua::Getter<&TextureWidth>, nullptr);
    r.RegVar("height", lua::Getter<&TextureHeight>, nullptr);
    r.EndClass();
}

void Engine_RenderTextureWrap::Register(lua::Registrar& r) {
    r.BeginClass<RenderTexture, Texture>("RenderTexture");
    // New goes through MakeRenderTexture, so a change to the constructor's parameters has to be
    // made there too.
    r.RegFunction("New", lua::New<lua::Factory<&MakeRenderTexture>>);
    // Create, Release and IsCreated are bound straight to the class, with no wrapper that could
    // check or convert anything on the way.
    r.RegFunction("Create", lua::Method<&RenderTexture::Create>);
    r.RegFunction("Release", lua::Method<&RenderTexture::Release>);
    r.RegFunction("IsCreated", lua::Method<&RenderTexture::IsCreated>);
    // Width and height are registered again on this class although Texture, its base, has them. A
    // change to either has to be repeated in all three texture registrations.
    r.RegVar("width", lua::Getter<&TextureWidth>, nullptr);
    r.RegVar("height", lua::Getter<&TextureHeight>, nullptr);
    r.RegVar("depth", lua::Getter<&RenderDepth>, nullptr);
    r.EndClass();
}

void Engine_Texture2DWrap::Register(lua::Registrar& r) {
    r.BeginClass<Texture2D, Texture>("Texture2D");
    r.RegVar("width", lua::Getter<&TextureWidth>, nullptr);
    r.RegVar("height", lua::Getter<&TextureHeight>, nullptr);
    r.EndClass();
}

void Engine_SpriteWrap::Register(lua::Registrar& r) {
    r.BeginClass<Sprite, Object>("Sprite");
    r.RegVar("texture", lua::Getter<&SpriteTexture>, nullptr);
    r.RegVar("rect", lua::Getter<&SpriteRect>, nullptr);
    r.RegVar("pivot", lua::Getter<&SpritePivot>, nullptr);
    // The class member is named directly, as no conversion is needed; texture, rect and pivot go
    // through the small functions above.
    r.RegVar("pixelsPerUnit", lua::Getter<&Sprite::pixelsPerUnit>, nullptr);
    r.EndClass();
}

void Engine_SpriteAtlasWrap::Register(lua::Registrar& r) {
    r.BeginClass<SpriteAtlas, Object>("SpriteAtlas");
    // The arguments and the result for a sprite that is not found are decided by
    // SpriteAtlas::GetSprite itself.
    r.RegFunction("GetSprite", lua::Method<&SpriteAtlas::GetSprite>);
    r.RegVar("spriteCount", lua::Getter<&AtlasCount>, nullptr);
    r.EndClass();
}

void Engine_TextAssetWrap::Register(lua::Registrar& r) {
    r.BeginClass<TextAsset, Object>("TextAsset");
    r.RegVar("text", lua::Getter<&Text>, nullptr);
    r.EndClass();
}

void Engine_MaterialWrap::Register(lua::Registrar& r) {
    r.BeginClass<Material, Object>("Material");
    r.RegVar("shaderName", lua::Getter<&ShaderNameOf>, nullptr);
    r.EndClass();
}

void Engine_VideoClipWrap::Register(lua::Registrar& r) {
    r.BeginClass<VideoClip, Object>("VideoClip");
    r.RegVar("length", lua::Getter<&VideoClip::length>, nullptr);
    r.EndClass();
}

void Engine_SkeletonDataAssetWrap::Register(lua::Registrar& r) {
    // Adds no members of its own. The registration still makes the type known to the script side,
    // with Object as its base.
    r.BeginClass<SkeletonDataAsset, Object>("SkeletonDataAsset");
    r.EndClass();
}

void Engine_BindingAssetWrap::Register(lua::Registrar& r) {
    r.BeginClass<BindingAsset, Object>("BindingAsset");
    // Despite the singular name, a script reads a list of strings here, not one string.
    r.RegVar("playableName", lua::Getter<&PlayableNames>, nullptr);
    r.EndClass();
}

void Engine_PlayableAssetWrap::Register(lua::Registrar& r) {
    r.BeginClass<PlayableAsset, Object>("PlayableAsset");
    r.RegVar("duration", lua::Getter<&PlayableAsset::duration>, nullptr);
    r.EndClass();
}
