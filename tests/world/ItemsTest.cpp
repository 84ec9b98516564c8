// Items and the inventory in single-player: the item database read from its file, pickups placed
// at their candidate places, picked up into one slot per kind, counted, spent last-first (also at
// the train's upgrade station), dropped, and refused when the player holds as many as allowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "frame/ManageEvent.h"
#include "frame/SaveLoad.h"
#include "tests/world/ItemsScene.h"
#include "train/LocomotoraUpgrade.h"

namespace cumbre::test {
namespace {

class ItemsTest : public ::testing::Test {
 protected:
  // The sink is set before the scene loads, so records made while loading are kept too. The name
  // set here is the one a picked item carries as its owner.
  ItemsTest() : scope_(ctx_) {
    ReadyForItems(ctx_);
    ctx_.journal().SetSink([this](const nlohmann::json& r) { records_.push_back(r); });
    SaveLoad::nombre.get() = "Ana";
    engine::LoadScene(ctx_, kItemsScene);
    Step(2);
    view_ = ItemsView{&ctx_, &records_};
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) ctx_.Step(1.0f / 60);
  }
  ItemPickup* Scrap(int idView) const { return view_.pickup(kScrapPool, idView); }
  // A new pickup of scrap with two places, placed with the room's random index `r`.
  ItemPickup* PlacedWith(int r, std::vector<engine::Ref<engine::Transform>> places) {
    // Set before the pickup exists, since placing it reads this index.
    view_.game()->randomIndex = r;
    engine::Object* o = ctx_.world().CreateObject("Extra");
    // Kept inactive while its kind and places are filled in, so that it starts with both set; the
    // step after activation lets it take its place.
    o->SetActive(false);
    auto* p = o->AddComponent<ItemPickup>();
    p->idDataIv = kScrap;
    p->pos = std::move(places);
    o->SetActive(true);
    Step(1);
    return p;
  }
  // The name must exist in the scene, as the result of the search is dereferenced unchecked.
  engine::Transform* Place(const char* name) { return &ctx_.world().Find(name)->transform(); }

  // The order matters: the sink writes into records_, and members are destroyed in reverse, so the
  // context goes while the records still exist.
  engine::log::Capture log_;
  std::vector<nlohmann::json> records_;
  engine::Context ctx_{"items", 1};
  engine::ContextScope scope_;
  ItemsView view_;
};

TEST_F(ItemsTest, DatabaseComesFromItsFileWithItsSlotTemplate) {
  const Item* scrap = view_.kind(kScrap);
  ASSERT_NE(scrap, nullptr);
  EXPECT_EQ(scrap->name, "scrap");
  EXPECT_EQ(scrap->max, 10);
  EXPECT_EQ(scrap->type, TypeObject::NotImportant);
  ASSERT_TRUE(scrap->PackIv);
  EXPECT_EQ(scrap->PackIv->name(), "ItemSlot");
  EXPECT_EQ(view_.kind(kKey)->type, TypeObject::Important);
  // The game manager zeroes the counts when the scene starts.
  EXPECT_EQ(scrap->amount, 0);
  // An unknown id gives null and a log line, not a failed test by itself.
  EXPECT_EQ(view_.game()->dataBaseIv->GetObjFromList(99), nullptr);
  EXPECT_TRUE(log_.Contains("no existe el objeto 99"));
}

TEST_F(ItemsTest, ThePlaceIsTheRandomIndexModuloThePlacesNeverNegative) {
  struct Case {
    int r;
    const char* at;
    int next;
  };
  // `next` is the index after the place taken, wrapped around. With two places, 5 gives place 1
  // (PlaceB) and next 0. In C++ -1 % 2 is -1, which has to be brought up to 1, while -4 gives 0
  // (PlaceA) and next 1.
  const Case cases[] = {{0, "PlaceA", 1}, {1, "PlaceB", 0},  {2, "PlaceA", 1},
                        {5, "PlaceB", 0}, {-1, "PlaceB", 0}, {-4, "PlaceA", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.r);
    ItemPickup* p = PlacedWith(k.r, {Place("PlaceA"), Place("PlaceB")});
    EXPECT_EQ(p->transform().position(), Place(k.at)->position());
    EXPECT_EQ(p->actualIndex(), k.next);
  }
  // Without places the pickup stays where the scene put it.
  ItemPickup* still = PlacedWith(-7, {});
  // An empty list leaves nothing to take a modulo by, so the new object stays at the origin where
  // it was created.
  EXPECT_EQ(still->transform().position(), engine::Vec3(0, 0, 0));
  EXPECT_EQ(Scrap(3)->transform().position(), engine::Vec3(1, 0.3f, 7));
}

TEST_F(ItemsTest, PickingUpFillsOneSlotPerKindAndSpendingTakesTheLastPicked) {
  int picked = 0;
  Scrap(1)->PickUpLocal.AddListener([&] { ++picked; });
  Scrap(1)->object().SendMessage("Interactuar");
  EXPECT_FALSE(Scrap(1)->object().activeSelf());
  EXPECT_EQ(Scrap(1)->owner, "Ana");
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(view_.amount(kScrap), 1);
  EXPECT_EQ(view_.counter(kScrap), "1");
  // The slot is a copy of the kind's template under the pivot, with the kind's description.
  const DiccionarioObjIv* slot = view_.inventory()->GetPackByIdData(kScrap);
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->clone);
  EXPECT_EQ(&slot->clone->transform().parent()->object(), ctx_.world().Find("Slots"));
  EXPECT_EQ(slot->propiedades->descripcion->text, "Scrap: the train's upgrade station takes it");
  EXPECT_EQ(view_.Messages().back(), "Scrap: the train's upgrade station takes it");

  // One that comes back: picked, and straight away at its next place, free.
  const engine::Vec3 first = Scrap(2)->transform().position();
  // This pickup is free again at once, yet its view id still goes into the slot and counts toward
  // the amount.
  Scrap(2)->object().SendMessage("Interactuar");
  EXPECT_TRUE(Scrap(2)->object().activeSelf());
  EXPECT_TRUE(Scrap(2)->owner.empty());
  EXPECT_NE(Scrap(2)->transform().position(), first);
  Scrap(3)->object().SendMessage("Interactuar");
  // The list keeps the order of picking, which is why spending removes 3 first, then 2, then 1.
  EXPECT_EQ(view_.slot(kScrap), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(view_.counter(kScrap), "3");
  EXPECT_EQ(view_.inventory()->diccionario.size(), 1u);

  view_.inventory()->UsedItem(kScrap);
  EXPECT_EQ(view_.slot(kScrap), (std::vector<int>{1, 2}));
  EXPECT_EQ(view_.counter(kScrap), "2");
  EXPECT_EQ(view_.amount(kScrap), 2);
  view_.inventory()->UsedItem(kScrap);
  view_.inventory()->UsedItem(kScrap);
  // The last one gone takes its slot with it; more spends do nothing.
  EXPECT_EQ(view_.inventory()->GetPackByIdData(kScrap), nullptr);
  // Checked without a step in between: the slot's copy has to leave the pivot within the call that
  // spends the last item.
  EXPECT_EQ(ctx_.world().Find("Slots")->transform().childCount(), 0);
  // A fourth spend with no slot left must neither take the amount below zero nor write a record.
  view_.inventory()->UsedItem(kScrap);
  EXPECT_EQ(view_.amount(kScrap), 0);
  // Picking up again makes a fresh slot.
  Scrap(2)->object().SendMessage("Interactuar");
  EXPECT_EQ(view_.slot(kScrap), (std::vector<int>{2}));
  EXPECT_EQ(ctx_.world().Find("Slots")->transform().childCount(), 1);
  // The journal holds the amount left after each spend: three picked, so 2, 1 and 0. The values
  // are dumped JSON, hence numbers as text.
  EXPECT_EQ(view_.Journaled("item", "item spent", "amount"),
            (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(ItemsTest, TheDescriptionFollowsTheLanguage) {
  struct Case {
    int idioma;
    const char* text;
  };
  // Language 9 has no description, which shows as empty text.
  const Case cases[] = {{1, "Chatarra: la estación de mejoras del tren la acepta"},
                        {3, "Sucata: a estação de melhorias do trem a aceita"},
                        {9, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.idioma);
    SaveLoad::idioma.get() = k.idioma;
    // Scrap 2 comes back after each pick, so one pickup serves all three passes. The slot exists
    // from the second pass on, so its description has to be rewritten by a later pick as well.
    Scrap(2)->object().SendMessage("Interactuar");
    EXPECT_EQ(view_.inventory()->GetPackByIdData(kScrap)->propiedades->descripcion->text, k.text);
  }
}

TEST_F(ItemsTest, AFullKindSaysSoAndTakesNothing) {
  // Changes the entry the pickups check against, so the single pick that follows already fills the
  // kind.
  view_.kind(kScrap)->max = 1;
  Scrap(2)->object().SendMessage("Interactuar");
  // Counted after the successful pick, which shows a message of its own; only the refusal may add
  // one more.
  const size_t messages = view_.Messages().size();
  Scrap(1)->object().SendMessage("Interactuar");
  EXPECT_TRUE(Scrap(1)->object().activeSelf());
  EXPECT_TRUE(Scrap(1)->owner.empty());
  EXPECT_EQ(view_.amount(kScrap), 1);
  ASSERT_EQ(view_.Messages().size(), messages + 1);
  EXPECT_EQ(view_.Messages().back(), "You cannot carry more scrap");
}

TEST_F(ItemsTest, TheUpgradeStationSpendsScrapWhileThereIsAny) {
  auto* station = ctx_.world().CreateObject("Station")->AddComponent<LocomotoraUpgrade>();
  station->trainLevel.resize(1);
  station->trainLevel[0].id = LocomotoraUpgrade::kHealthLevel;
  // More than the two scraps picked below, so the level cannot be completed and the scrap runs out
  // first.
  station->trainLevel[0].scrapNeeded = 10;
  Scrap(1)->object().SendMessage("Interactuar");
  Scrap(2)->object().SendMessage("Interactuar");
  // Two calls spend one scrap each, leaving 1 and then 0; the third finds none and journals
  // nothing.
  for (int i = 0; i < 3; ++i) station->SetUpdate(1);
  EXPECT_EQ(view_.amount(kScrap), 0);
  EXPECT_EQ(view_.inventory()->GetPackByIdData(kScrap), nullptr);
  EXPECT_EQ(view_.Journaled("train", "scrap spent", "scrap"), (std::vector<std::string>{"1", "0"}));
}

TEST_F(ItemsTest, TheDropButtonRaisesTheHubsDropEvent) {
  int drops = 0;
  ManageEvent::Hub()->DropObj.AddListener([&] { ++drops; });
  // Invoked by its name, so renaming the method breaks this call at run time, not when compiling.
  engine::InvokeMethod(*view_.inventory(), "DropObj", {});
  EXPECT_EQ(drops, 1);
}

TEST_F(ItemsTest, AnItemOfNoKnownKindCannotBeUsed) {
  ItemPickup* p = PlacedWith(0, {});
  p->idDataIv = 99;
  // PlacedWith has already started the pickup as scrap, so it is started again for the unknown
  // kind to take effect.
  p->OnStart();
  p->object().SendMessage("Interactuar");
  EXPECT_TRUE(p->object().activeSelf());
  EXPECT_TRUE(p->owner.empty());
}

TEST_F(ItemsTest, OnlineWithoutALocalCharacterAClaimLeavesTheItemFree) {
  SaveLoad::multijugador.get() = true;
  // Online, a claim goes out through this reference; emptying it leaves the pickup no way to send
  // one.
  view_.game()->dataMultiplayerMine = {};
  const int layer = Scrap(1)->object().layer();
  Scrap(1)->object().SendMessage("Interactuar");
  // A claim in flight sets this flag and moves the item off its layer. With no answer to wait for,
  // both must be as before, or the item could not be picked up again.
  EXPECT_FALSE(Scrap(1)->recogiendo);
  EXPECT_EQ(Scrap(1)->object().layer(), layer);
  EXPECT_TRUE(log_.Contains("'Scrap1': no local character to claim it through; it stays free"));
  // Put back before the fixture takes the context down.
  SaveLoad::multijugador.get() = false;
}

}  // namespace
}  // namespace cumbre::test
