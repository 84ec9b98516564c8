/*
 * Reads and writes typed settings through the records in datos, and keeps a list of customization
 * choices in memory. A call on SaveLoad finds records by name; each record then picks the getter
 * or setter of the preferences store from its kind, and a language read back is range-checked on
 * the way out. Writes are flushed once, after the matching records have been tried. The choices in
 * customizeObj never touch the store here. OnCreate must have run before other code can reach the
 * instance through Save.
 */
#include "frame/SaveLoad.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "frame/Idioma.h"

namespace cumbre {

namespace {

engine::PrefsStore& Store() {
  return engine::Context::Current().prefs();
}

// Every four-language table is indexed by the saved language, so one outside the four (an old
// or edited store) reads as the first.
std::optional<PlayerPrefsData::Data> Checked(std::string_view key,
                                             std::optional<PlayerPrefsData::Data> value) {
  // An absent value stays absent instead of turning into language 0, so callers can still apply
  // their own default.
  if (key != "idioma" || !value) return value;
  const auto* idioma = std::get_if<int32_t>(&*value);
  if (!idioma || IsIdioma(*idioma)) return value;
  engine::log::Warn("saved language {} is not one of the {}; language 0 is used", *idioma,
                    kIdiomas);
  // Only the returned value is corrected. With 9 saved, this read gives 0 while the store keeps 9,
  // so the next read warns again.
  return PlayerPrefsData::Data(int32_t{0});
}

// The names follow the order of the Data alternatives, so both a record's kind and a variant index
// can be looked up here.
const char* KindName(size_t index) {
  static constexpr const char* kNames[] = {"float", "int", "string"};
  return index < 3 ? kNames[index] : "unknown";
}

}  // namespace

std::optional<PlayerPrefsData::Data> PlayerPrefsData::GetData() const {
  const engine::PrefsStore& store = Store();
  if (!store.HasKey(name)) return std::nullopt;
  // The record's kind alone picks the getter.
  switch (typeData) {
    case kFloat:
      return Data(store.GetFloat(name));
    case kInt:
      return Data(store.GetInt(name));
    case kString:
      return Data(store.GetString(name));
    default:
      return std::nullopt;
  }
}

bool PlayerPrefsData::SaveData(const Data& value) const {
  // Checked before the cast below, where a negative kind would become a huge unsigned number.
  if (typeData < kFloat || typeData > kString) {
    engine::log::Warn("setting '{}' has the unknown kind {}; nothing stored", name, typeData);
    return false;
  }
  // This works because kFloat, kInt and kString equal the positions of float, int32_t and
  // std::string in Data; reordering either breaks it. Example: an int32_t has index 1, so a record
  // of kind 0 refuses it and logs "float" against "int".
  if (value.index() != static_cast<size_t>(typeData)) {
    engine::log::Warn("setting '{}' is a {}; a {} is not stored", name, KindName(typeData),
                      KindName(value.index()));
    return false;
  }
  engine::PrefsStore& store = Store();
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The choice is made at compile time, so each setter is only compiled for the type it
        // takes.
        if constexpr (std::is_same_v<V, float>) {
          store.SetFloat(name, v);
        } else if constexpr (std::is_same_v<V, int32_t>) {
          store.SetInt(name, v);
        } else {
          store.SetString(name, v);
        }
      },
      value);
  return true;
}

void PlayerPrefsData::Describe(engine::StructBuilder<PlayerPrefsData>& s) {
  s.Field("name", &PlayerPrefsData::name).Field("typeData", &PlayerPrefsData::typeData);
}

CustomizeObjs::CustomizeObjs(std::string idPack, std::string idObj, cumbre::TypeData typeData,
                             int extraId, std::string hashtableName)
    : idPack(std::move(idPack)),
      idObj(std::move(idObj)),
      typeData(typeData),
      extraId(extraId),
      HashtableName(std::move(hashtableName)) {}

void CustomizeObjs::Describe(engine::StructBuilder<CustomizeObjs>& s) {
  s.Field("idPack", &CustomizeObjs::idPack)
      .Field("idObj", &CustomizeObjs::idObj)
      .Field("typeData", &CustomizeObjs::typeData)
      .Field("extraId", &CustomizeObjs::extraId)
      .Field("HashtableName", &CustomizeObjs::HashtableName);
}

std::optional<PlayerPrefsData::Data> SaveLoad::GetData(std::string_view key) const {
  auto it = std::find_if(datos.begin(), datos.end(),
                         [&](const PlayerPrefsData& d) { return d.name == key; });
  if (it == datos.end()) return std::nullopt;
  return Checked(key, it->GetData());
}

void SaveLoad::SaveData(std::string_view key, const PlayerPrefsData::Data& value) {
  bool stored = false;
  for (const PlayerPrefsData& record : datos) {
    // SaveData stands left of the || on purpose: the other way round, the first success would
    // short-circuit and later records of the same name would not be written.
    if (record.name == key) stored = record.SaveData(value) || stored;
  }
  // One flush covers the whole loop, and a call that stored nothing causes none.
  if (stored) Store().Save();
}

void SaveLoad::SetObject(const std::string& idPack, const std::string& idObj,
                         cumbre::TypeData typeData, int extraId, const std::string& hashtableName) {
  // The old entry goes first, so this method never adds a second one for a pack. The replacement
  // lands at the end of the list, which can change which entry GetHashtable meets first.
  if (auto it = FindPack(idPack); it != customizeObj.end()) customizeObj.erase(it);
  if (idObj.empty()) return;
  customizeObj.emplace_back(idPack, idObj, typeData, extraId, hashtableName);
}

const CustomizeObjs* SaveLoad::GetHashtable(std::string_view hashtableName) const {
  auto it = std::find_if(customizeObj.begin(), customizeObj.end(),
                         [&](const CustomizeObjs& c) { return c.HashtableName == hashtableName; });
  // The pointer leads into the vector, so it must not be kept across a SetObject or
  // RemoveCustomizeObj call, which can move or erase the entry.
  return it == customizeObj.end() ? nullptr : &*it;
}

void SaveLoad::RemoveCustomizeObj(std::string_view idPack) {
  if (auto it = FindPack(idPack); it != customizeObj.end()) customizeObj.erase(it);
}

std::vector<CustomizeObjs>::iterator SaveLoad::FindPack(std::string_view idPack) {
  return std::find_if(customizeObj.begin(), customizeObj.end(),
                      [&](const CustomizeObjs& c) { return c.idPack == idPack; });
}

void SaveLoad::OnCreate() {
  if (SaveLoad* live = Save.get().get(); live && live != this) {
    // A scene that holds its own copy was loaded again: the first instance stays. The copy's
    // object is switched off at once so none of its components acts before it goes.
    engine::Object& duplicate = object();
    duplicate.SetActive(false);
    world().Destroy(&duplicate);
    return;
  }
  // Registered only after the duplicate check, so a copy never replaces the live instance. The
  // root is marked, not just this object.
  Save = engine::Ref<SaveLoad>(this);
  world().MarkPersistent(&object().root());
}

void SaveLoad::Describe(engine::TypeBuilder<SaveLoad>& t) {
  t.Field("datos", &SaveLoad::datos)
      .Field("SceneToLoadIndex", &SaveLoad::SceneToLoadIndex)
      .Field("PlayerId", &SaveLoad::PlayerId)
      .Field("customizeObj", &SaveLoad::customizeObj);
}

}  // namespace cumbre
