/*
 * Builds the scoreboard from clones of a row template. Activation runs Fill, which removes the
 * earlier clones, takes the board from gameStatus, and for each entry adds a clone and a journal
 * record. AddRow finds the pictures for the entry's place and SetRow writes them, the name and the
 * time into the clone's ScoreSettings. The clones are kept in rows_ so that the next fill can find
 * and destroy them.
 */
#include "multiplayer/Score.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "frame/Cronometro.h"
#include "frame/Notice.h"
#include "multiplayer/GameStatus.h"
#include "multiplayer/ScoreSettings.h"

namespace cumbre {

void IconScore::Describe(engine::StructBuilder<IconScore>& s) {
  s.Field("posicion", &IconScore::posicion)
      .Field("iconScore", &IconScore::iconScore)
      .Field("succes", &IconScore::succes);
}

void Score::OnActivate() {
  Fill();
}

std::vector<engine::Object*> Score::rows() const {
  std::vector<engine::Object*> live;
  for (const auto& row : rows_) {
    // A reference goes empty when its row was destroyed elsewhere, so such rows are skipped.
    if (row) live.push_back(row.get());
  }
  return live;
}

void Score::Fill() {
  // Clearing comes before the check, so a missing reference leaves an empty board rather than old
  // results.
  ClearRows();
  if (!gameStatus || !prefabInfo || !rootParent) {
    engine::log::Error(
        "'{}' Score: needs its race status, row template and row parent; the "
        "board stays empty",
        object().name());
    return;
  }
  const std::vector<BoardRow> board = gameStatus->Board();
  nlohmann::json shown = nlohmann::json::array();
  for (const BoardRow& row : board) {
    AddRow(row);
    // The journal takes the nickname as the board holds it, while the row on screen shows
    // DisplayName of it.
    shown.push_back({{"place", row.place},
                     {"nickname", row.nickname},
                     {"time", Cronometro::MostrarTiempo(row.tiempo)},
                     {"finished", row.finished}});
  }
  context().journal().Record("scoreboard", {{"rows", std::move(shown)}});
}

void Score::ClearRows() {
  for (const auto& row : rows_) {
    if (row) world().Destroy(row.get());
  }
  rows_.clear();
}

void Score::AddRow(const BoardRow& row) {
  engine::Object* copy = world().Instantiate(*prefabInfo, &rootParent->object());
  copy->transform().SetLocalScale(engine::Vec3(1));
  rows_.emplace_back(copy);
  auto* settings = copy->GetComponent<ScoreSettings>();
  // Pictures are matched by place, not by list order: place 2 takes the first entry whose posicion
  // is 2, wherever it stands. A place without an entry leaves the clone as the template made it.
  auto icons = std::find_if(iconScore.begin(), iconScore.end(),
                            [&](const IconScore& i) { return i.posicion == row.place; });
  if (settings && icons != iconScore.end()) SetRow(*settings, row, *icons);
}

void Score::SetRow(ScoreSettings& settings, const BoardRow& row, const IconScore& icons) const {
  if (settings.iconScore) settings.iconScore->sprite = icons.iconScore;
  if (settings.nameTxt) settings.nameTxt->SetText(DisplayName(row.nickname));
  // The success picture belongs to the place, while one fail picture serves the whole board.
  if (settings.iconSucces) settings.iconSucces->sprite = row.finished ? icons.succes : fail;
  if (settings.time) settings.time->SetText(Cronometro::MostrarTiempo(row.tiempo));
}

void Score::Describe(engine::TypeBuilder<Score>& t) {
  t.Field("rootParent", &Score::rootParent)
      .Field("gameStatus", &Score::gameStatus)
      .Field("prefabInfo", &Score::prefabInfo)
      .Field("fail", &Score::fail)
      .Field("iconScore", &Score::iconScore);
}

}  // namespace cumbre
