#pragma once
// The saved settings and the choices of this run of the game. One instance is created in the
// first scene and survives every scene change; it is reached through SaveLoad::Save. It is a
// typed front end to the preferences store (records that say under which key a setting lives
// and of which kind it is), holds the run-time values that the menus carry into a map scene,
// and keeps the player's customization choices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Context.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/ClientValue.h"

namespace cumbre {

// Whether a customization choice travels as a room property.
enum class TypeData { Hashtable = 0, NotHashtable = 1 };

// A setting kept in the preferences store: its key and its kind.
struct PlayerPrefsData {
  static constexpr int kFloat = 0;
  static constexpr int kInt = 1;
  static constexpr int kString = 2;

  // A stored value, as the record's kind reads it.
  using Data = std::variant<float, int32_t, std::string>;

  std::string name;
  int typeData = kFloat;

  // Nothing when the store has no entry under `name` or the record's kind is unknown.
  std::optional<Data> GetData() const;
  // Stores `value` under `name` when it is of the record's kind; false (with a log line) when
  // it is not, or when the record's kind is unknown.
  bool SaveData(const Data& value) const;

  static void Describe(engine::StructBuilder<PlayerPrefsData>& s);
};

// One customization choice of this run (the map, the monster, ...).
struct CustomizeObjs {
  std::string idPack;
  std::string idObj;
  cumbre::TypeData typeData = cumbre::TypeData::Hashtable;
  int extraId = 0;
  std::string HashtableName;

  CustomizeObjs() = default;
  CustomizeObjs(std::string idPack, std::string idObj, cumbre::TypeData typeData, int extraId,
                std::string hashtableName);

  static void Describe(engine::StructBuilder<CustomizeObjs>& s);
};

class SaveLoad : public engine::Component {
 public:
  static constexpr int kExecutionOrder = -300;

  // The persistent instance.
  static inline engine::ClientStatic<engine::Ref<SaveLoad>> Save;

  // Run-time values shared between scenes, per client, from these initial values on.
  static inline ClientValue<int> idioma{0};
  static inline ClientValue<int> calidad{0};
  static inline ClientValue<int> fps{0};
  static inline ClientValue<float> sensibilidad{0.1f};
  static inline ClientValue<float> sensibilidadTurret{0.1f};
  static inline ClientValue<std::string> nombre{""};
  static inline ClientValue<std::string> servidor{""};
  static inline ClientValue<bool> firstTimeCharacter{true};
  static inline ClientValue<bool> multijugador{false};
  static inline ClientValue<bool> random{false};
  static inline ClientValue<bool> join{false};
  static inline ClientValue<bool> create{false};

  std::vector<PlayerPrefsData> datos;
  int SceneToLoadIndex = 0;
  std::string PlayerId;
  std::vector<CustomizeObjs> customizeObj;

  // The value stored under the first record named `key`; nothing when there is no such record
  // or nothing was stored.
  std::optional<PlayerPrefsData::Data> GetData(std::string_view key) const;
  // Stores `value` through every record named `key` whose kind it matches, and makes the store
  // last. A record of another kind is skipped with a log line.
  void SaveData(std::string_view key, const PlayerPrefsData::Data& value);

  // Replaces the choice of a pack; an empty `idObj` only clears it.
  void SetObject(const std::string& idPack, const std::string& idObj, cumbre::TypeData typeData,
                 int extraId, const std::string& hashtableName);
  // The first choice that travels under that room-property key; null when there is none.
  const CustomizeObjs* GetHashtable(std::string_view hashtableName) const;
  void RemoveCustomizeObj(std::string_view idPack);

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<SaveLoad>& t);

 private:
  std::vector<CustomizeObjs>::iterator FindPack(std::string_view idPack);
};

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::TypeData> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeData>, 2> values{
      {{"Hashtable", cumbre::TypeData::Hashtable},
       {"NotHashtable", cumbre::TypeData::NotHashtable}}};
};
