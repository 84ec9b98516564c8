#pragma once
// Data assets read from their own files: a record type with a Describe (the same field table a
// scene uses), registered in the client's asset registry under the file's name, so that scenes
// name it like any other asset. A file reads
//
//   {"name": "items", "templates": ["assets/templates/Slot.json"], "fields": {...}}
//
// where "templates" (optional) are loaded first, so the fields may name them as
// "template:Name"; a data asset names no scene object.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"

namespace engine {

class Context;

namespace data_asset {

// An opened data asset file: its name, its fields and where errors point.
struct File {
  std::string name;
  std::shared_ptr<const nlohmann::json> fields;
  std::unique_ptr<LoadContext> ctx;
};

// Reads the file, checks its keys and loads its templates. Throws SceneError naming the file
// and the field at fault.
File Open(Context& context, std::string_view path, std::string_view kind);

}  // namespace data_asset

// Loads the file into a new T and registers it; throws SceneError naming the file and the field
// at fault, and then registers nothing (the templates it loaded are taken back).
template <DescribedStruct T>
std::shared_ptr<T> LoadDataAsset(Context& context, std::string_view path) {
  AssetRegistry& assets = AssetRegistry::Of(context);
  const size_t mark = assets.TemplateMark();
  try {
    data_asset::File file = data_asset::Open(context, path, AssetKindName<T>());
    auto asset = std::make_shared<T>();
    FieldCodec<T>::Load(*file.fields, *asset, *file.ctx);
    assets.Add<T>(file.name, asset);
    return asset;
  } catch (...) {
    assets.RollBackTemplates(mark);
    throw;
  }
}

}  // namespace engine
