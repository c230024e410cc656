// Registration of the render module: its component types for scene files, and its shared
// assets (materials, meshes and sprites as JSON records) for the asset store.
#pragma once

namespace iw {

class TypeRegistry;
class AssetStore;

void registerRenderTypes(TypeRegistry& types);
void registerRenderAssets(AssetStore& store);

}  // namespace iw
