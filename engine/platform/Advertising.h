#pragma once
// The advertising service as the game asks it: an interstitial at a few moments, and an
// app-opening advertisement when one is ready. Nothing is shown headless; a scripted
// implementation answers and logs.
namespace engine {

class Advertising {
 public:
  virtual ~Advertising() = default;
  // Returns at once; the advertisement (if any) shows over the game.
  virtual void ShowInterstitial() = 0;
  virtual bool CanShowAppOpen() = 0;
  virtual void ShowAppOpen() = 0;
};

class ScriptedAdvertising : public Advertising {
 public:
  void ShowInterstitial() override;
  bool CanShowAppOpen() override { return appOpenReady; }
  // Shows only when one is ready; otherwise logs that there was none.
  void ShowAppOpen() override;

  bool appOpenReady = true;
  int interstitialsShown = 0;
  int appOpensShown = 0;
};

}  // namespace engine
