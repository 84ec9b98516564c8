#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

TEST(PlatformTest, EachClientHasItsOwnScriptedServices) {
  Context a("a"), b("b");
  Platform::Of(a).advertising().ShowInterstitial();
  auto& adsA = dynamic_cast<ScriptedAdvertising&>(Platform::Of(a).advertising());
  auto& adsB = dynamic_cast<ScriptedAdvertising&>(Platform::Of(b).advertising());
  EXPECT_EQ(adsA.interstitialsShown, 1);
  EXPECT_EQ(adsB.interstitialsShown, 0);
  auto& installed = Platform::Of(a).SetAdvertising(std::make_unique<ScriptedAdvertising>());
  EXPECT_EQ(&Platform::Of(a).advertising(), &installed);
  EXPECT_THROW(Platform::Of(a).SetAdvertising(std::unique_ptr<ScriptedAdvertising>()),
               std::invalid_argument);
}

TEST(PlatformTest, AppOpeningAdvertisementsShowOnlyWhenReady) {
  ScriptedAdvertising ads;
  log::Capture capture;
  ads.appOpenReady = false;
  EXPECT_FALSE(ads.CanShowAppOpen());
  ads.ShowAppOpen();
  EXPECT_EQ(ads.appOpensShown, 0);
  ads.appOpenReady = true;
  ads.ShowAppOpen();
  EXPECT_EQ(ads.appOpensShown, 1);
  EXPECT_TRUE(capture.Contains("advertising: app-opening advertisement shown"));
}

TEST(PlatformTest, MicrophonePermissionAnswersThroughItsCallbacks) {
  using Answer = ScriptedMicrophonePermission::Answer;
  struct Case {
    const char* name;
    std::vector<Answer> answers;  // one per request, in order
    std::string heard;            // one letter per callback: g, d, n (don't ask again)
    int prompts;
    bool granted;
  };
  const Case cases[] = {
      {"granted once, granted after", {Answer::Grant, Answer::Deny}, "gg", 1, true},
      {"denied, asked again", {Answer::Deny, Answer::Grant}, "dg", 2, true},
      {"never again means never prompted",
       {Answer::DenyAndDontAskAgain, Answer::Grant},
       "nn",
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMicrophonePermission mic;
    std::string heard;
    const PermissionCallbacks callbacks{[&] { heard += 'g'; }, [&] { heard += 'd'; },
                                        [&] { heard += 'n'; }};
    for (Answer answer : c.answers) {
      mic.answer = answer;
      mic.Request(callbacks);
    }
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(mic.promptsShown, c.prompts);
    EXPECT_EQ(mic.HasPermission(), c.granted);
  }
  ScriptedMicrophonePermission silent;
  silent.Request();  // no callbacks at all
  EXPECT_TRUE(silent.HasPermission());
}

TEST(PlatformTest, ReachabilityIsScripted) {
  ScriptedReachability net;
  log::Capture capture;
  EXPECT_EQ(net.Current(), NetworkReachability::ViaLocalArea);
  net.Set(NetworkReachability::NotReachable);
  EXPECT_EQ(net.Current(), NetworkReachability::NotReachable);
  EXPECT_TRUE(capture.Contains("network reachability: not reachable"));
}

TEST(PlatformTest, QuitAndOpenUrlAreRecordedNeverCarriedOut) {
  ScriptedApplication app;
  log::Capture capture;
  app.Quit();
  EXPECT_TRUE(app.quitRequested);
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n\x1b[2J", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(app.OpenURL(c.url), c.opened);
  }
  EXPECT_EQ(app.openedUrls,
            (std::vector<std::string>{"https://example.org/privacy", "HTTP://example.org"}));
  EXPECT_TRUE(capture.Contains("application: open URL https://example.org/privacy"));
  EXPECT_TRUE(capture.Contains("refused to open 'https://example.org/??[2J'"));
}

}  // namespace
}  // namespace engine
