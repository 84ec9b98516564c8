#pragma once
// The scoreboard panel: each time it is shown it fills its rows afresh from the race status's
// final board (the rows of an earlier fill go first), and writes the board to the client's
// journal ("scoreboard": the ranked rows, place, nickname and time, as every client of the room
// shows them).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/Sprite.h"

namespace cumbre {

class GameStatus;
class ScoreSettings;
struct BoardRow;

// The pictures of one place of the board.
struct IconScore {
  // 1-based place.
  int posicion = 0;
  engine::AssetRef<engine::Sprite> iconScore;
  engine::AssetRef<engine::Sprite> succes;

  static void Describe(engine::StructBuilder<IconScore>& s);
};

class Score : public engine::Component {
 public:
  engine::Ref<engine::Transform> rootParent;
  engine::Ref<GameStatus> gameStatus;
  engine::Ref<engine::Object> prefabInfo;
  engine::AssetRef<engine::Sprite> fail;
  std::vector<IconScore> iconScore;

  // The rows of the last fill that are still there.
  std::vector<engine::Object*> rows() const;

  void OnActivate() override;

  static void Describe(engine::TypeBuilder<Score>& t);

 private:
  void Fill();
  void ClearRows();
  void AddRow(const BoardRow& row);
  void SetRow(ScoreSettings& settings, const BoardRow& row, const IconScore& icons) const;

  std::vector<engine::Ref<engine::Object>> rows_;
};

}  // namespace cumbre
