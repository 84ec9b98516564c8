#pragma once
// The menu's selection screens built in code, as the menu scene lays them out: the saved
// settings, the character screen with a preview model per character (each model wearing every
// outfit piece, hidden), and the screens of the outfit packs "hat" and "bag" and of the "map"
// pack. Each screen starts hidden; Show switches it on as the menu does, and Press clicks a
// button wired to a screen's Seleccionar, as a player's finger would.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "frame/SaveLoad.h"
#include "menus/SeleccionarJugador.h"
#include "menus/SeleccionarObjeto.h"

namespace cumbre::test {

// An option of a pack: its id, the number it stands for and whether it is the "nothing" one.
struct MenuOption {
  std::string id;
  int extra = 0;
  bool empty = false;
};

struct MenuPack {
  std::string id;
  std::string hashtableName;
  std::vector<MenuOption> options;
};

// The characters of the character templates, and outfit pieces whose numbers match those of
// the templates' outfits (hat 1, backpack 2); the crown (3) is on no template.
inline const std::vector<std::string> kMenuCharacters{"Male", "Female"};
inline const std::vector<MenuPack> kMenuPacks{
    {"hat", "HAT", {{"nohat", 0, true}, {"cap", 1}, {"crown", 3}}},
    {"bag", "BAG", {{"nobag", 0, true}, {"backpack", 2}}},
    {"map", "MAP", {{"course", 1}, {"forest", 2}}}};

class SeleccionMenu {
 public:
  explicit SeleccionMenu(engine::World& world) : world_(world) {
    engine::Registry::Global().Register<engine::Button>();
    engine::Registry::Global().Register<SeleccionarJugador>();
    engine::Registry::Global().Register<SeleccionarObjeto>();
    if (!SaveLoad::Save.get()) world.CreateObject("Save")->AddComponent<SaveLoad>();
    save = SaveLoad::Save.get().get();
    characters = Screen("Characters")->AddComponent<SeleccionarJugador>();
    for (const std::string& id : kMenuCharacters) characters->jugadores.push_back(Character(id));
    for (const MenuPack& pack : kMenuPacks) packs[pack.id] = Pack(pack);
  }

  void Show(engine::Component* screen) { screen->object().SetActive(true); }
  void Hide(engine::Component* screen) { screen->object().SetActive(false); }

  // Clicks a button wired to `screen`'s Seleccionar with `id`.
  void Press(engine::Component* screen, const std::string& id) {
    engine::Object* o = world_.CreateObject("Button " + id);
    auto* button = o->AddComponent<engine::Button>();
    button->onClick.persistentCalls.push_back({engine::Ref<engine::Object>(&screen->object()),
                                               std::string(screen->TypeName()), "Seleccionar",
                                               false, engine::Value(id)});
    button->Click();
    world_.Destroy(o);
  }

  // The preview model of character `id`, and the piece it wears for an option of a pack.
  engine::Object* Model(const std::string& id) const { return models_.at(id); }
  engine::Object* Piece(const std::string& character, const std::string& option) const {
    return pieces_.at(character + "/" + option);
  }
  // The preview object of an option on its pack's screen.
  engine::Object* Preview(const std::string& option) const { return previews_.at(option); }

  SaveLoad* save = nullptr;
  SeleccionarJugador* characters = nullptr;
  std::map<std::string, SeleccionarObjeto*> packs;

 private:
  engine::Object* Screen(const std::string& name) {
    engine::Object* o = world_.CreateObject(name);
    o->SetActive(false);
    return o;
  }

  Jugador Character(const std::string& id) {
    engine::Object* model = world_.CreateObject(id + " Model");
    model->SetActive(false);
    models_[id] = model;
    Jugador j;
    j.idName = id;
    j.jugador.emplace_back(&model->transform());
    for (const MenuPack& pack : kMenuPacks) {
      PackObjectPlayer shown{pack.id, {}};
      for (const MenuOption& option : pack.options) {
        if (option.empty) continue;
        engine::Object* piece = world_.CreateObject(option.id, model);
        piece->SetActive(false);
        pieces_[id + "/" + option.id] = piece;
        shown.objects.push_back({option.id, {engine::Ref<engine::Transform>(&piece->transform())}});
      }
      j.objetos.push_back(std::move(shown));
    }
    return j;
  }

  SeleccionarObjeto* Pack(const MenuPack& pack) {
    auto* screen = Screen("Pack " + pack.id)->AddComponent<SeleccionarObjeto>();
    screen->typeData = TypeData::Hashtable;
    screen->HashtableName = pack.hashtableName;
    screen->idPack = pack.id;
    screen->jugadores = engine::Ref<SeleccionarJugador>(characters);
    for (const MenuOption& option : pack.options) {
      engine::Object* preview = world_.CreateObject("Preview " + option.id, &screen->object());
      preview->SetActive(false);
      previews_[option.id] = preview;
      PlayerResource r;
      r.empty = option.empty;
      r.idObj = option.id;
      r.idExtra = option.extra;
      r.objects.emplace_back(&preview->transform());
      screen->objetos.push_back(std::move(r));
    }
    return screen;
  }

  engine::World& world_;
  std::map<std::string, engine::Object*> models_;
  std::map<std::string, engine::Object*> pieces_;
  std::map<std::string, engine::Object*> previews_;
};

}  // namespace cumbre::test
