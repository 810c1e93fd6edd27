#pragma once
// Everything of the asset stand-in a framework file needs: bundles and their manifest, the asset
// types, the component registry, templates and copies, built-in resources and the sweep.
#include "AssetBundle.h"
#include "AssetBundleManifest.h"
#include "AssetTypes.h"
#include "ComponentRegistry.h"
#include "DataAssets.h"
#include "ObjectTemplate.h"
#include "Resources.h"
#include "SceneAsset.h"
#include "Sprite.h"
#include "Texture2D.h"
