/*
 * Opens a data asset file and prepares it for the typed loader, which reads the fields afterwards.
 * Open resolves the path, parses the JSON, checks the top-level keys and the name, and loads the
 * listed templates before it hands back the fields, so that template references in them can be
 * resolved immediately. One FileContext goes through all these steps and is returned with the
 * result, so later field errors still point into the same file.
 */
#include "engine/core/DataAsset.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/Context.h"
#include "engine/core/Files.h"

namespace engine::data_asset {

namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 3> kKeys{"name", "templates", "fields"};
constexpr std::string_view kTemplatePrefix = "template:";

// Where a data asset file's reader is: the file, then the field path inside "fields".
class FileContext : public LoadContext {
 public:
  FileContext(AssetRegistry& assets, std::string file) : assets_(assets), file_(std::move(file)) {}

  std::string Where() const override {
    const std::string path = FieldPath();
    return path.empty() ? file_ : fmt::format("{}: field '{}'", file_, path);
  }

  // Templates are loaded before the fields, so a reference resolves at once.
  void ResolveObject(const json& ref, std::function<void(Object*)> assign) override {
    if (ref.is_null()) return assign(nullptr);
    // Anything but a string becomes empty text, which fails the prefix test and gets the same
    // message. "template:Slot" passes and looks up "Slot".
    const std::string name = ref.is_string() ? ref.get<std::string>() : std::string();
    if (!name.starts_with(kTemplatePrefix)) {
      Fail("a data asset names templates only (\"template:Name\") or null");
    }
    Object* root = assets_.FindTemplate(std::string_view(name).substr(kTemplatePrefix.size()));
    if (!root) Fail("unknown template '" + name.substr(kTemplatePrefix.size()) + "'");
    assign(root);
  }

  std::shared_ptr<void> ShareAsset(std::type_index kind, std::string_view name) const override {
    return assets_.FindErased(kind, name);
  }

 private:
  AssetRegistry& assets_;
  std::string file_;
};

void CheckKeys(const json& file, const FileContext& ctx) {
  if (!file.is_object()) ctx.Fail("expected a data asset as a JSON object");
  for (const auto& [key, value] : file.items()) {
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      ctx.Fail("unknown key '" + key + "' (a data asset has: name, templates, fields)");
    }
  }
}

std::string Name(const json& file, const FileContext& ctx, std::string_view kind) {
  // The order matters: indexing a const JSON object with an absent key is undefined, so contains
  // must come first.
  if (!file.contains("name") || !file["name"].is_string() ||
      file["name"].get<std::string>().empty()) {
    ctx.Fail("'name': expected the " + std::string(kind) + "'s name");
  }
  return file["name"].get<std::string>();
}

void LoadTemplates(const json& file, AssetRegistry& assets, FileContext& ctx) {
  if (!file.contains("templates")) return;
  LoadContext::FieldScope scope(ctx, "templates");
  const json& list = file["templates"];
  if (!list.is_array()) ctx.Fail("expected a list of template file paths");
  for (size_t i = 0; i < list.size(); ++i) {
    // Each entry adds its index to the field path, so an error names the list item and not just
    // "templates".
    LoadContext::FieldScope entry(ctx, LoadContext::IndexPart(i));
    if (!list[i].is_string()) ctx.Fail("expected a template file path");
    assets.LoadTemplate(list[i].get<std::string>(), ctx.Where());
  }
}

}  // namespace

File Open(Context& context, std::string_view path, std::string_view kind) {
  AssetRegistry& assets = AssetRegistry::Of(context);
  const std::filesystem::path resolved = assets.Resolve(path, kind);
  // Errors show the path as the caller wrote it, not the resolved one. The context refers to the
  // asset registry, which must outlive the returned File.
  auto ctx = std::make_unique<FileContext>(assets, std::string(path));
  auto doc = std::make_shared<json>();
  std::string error;
  if (!ReadJsonFile(resolved, *doc, error)) ctx->Fail(error);
  CheckKeys(*doc, *ctx);
  File file{Name(*doc, *ctx, kind), nullptr, nullptr};
  // Templates loaded here stay registered if a later step throws; LoadDataAsset takes its mark
  // before calling Open so that it can roll them back.
  LoadTemplates(*doc, assets, *ctx);
  file.fields =
      std::make_shared<const json>(doc->contains("fields") ? (*doc)["fields"] : json::object());
  file.ctx = std::move(ctx);
  return file;
}

}  // namespace engine::data_asset
