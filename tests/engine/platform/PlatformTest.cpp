/*
 * Checks the platform services a Context starts with, which keep what they were asked in fields
 * that a test can read back. A test scripts a service through a field such as answer or
 * appOpenReady, calls it, then compares counters and captured log lines. Platform::Of reaches the
 * services of one context, and its Set methods swap one out. The voice input tests feed samples
 * and read them back while a callback grants or withholds permission.
 */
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
  // A failed cast to a reference throws std::bad_cast, so this also checks that a fresh Context
  // starts with scripted advertising.
  auto& adsA = dynamic_cast<ScriptedAdvertising&>(Platform::Of(a).advertising());
  auto& adsB = dynamic_cast<ScriptedAdvertising&>(Platform::Of(b).advertising());
  EXPECT_EQ(adsA.interstitialsShown, 1);
  EXPECT_EQ(adsB.interstitialsShown, 0);
  // Ownership moves in with the unique_ptr, and the returned reference is to the same object
  // advertising() then gives. An empty pointer is refused with an exception.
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
  // The scripted answer counts only when a prompt is shown. After a grant, the second request is
  // heard as 'g' although the answer is now Deny, with one prompt in all. After don't-ask-again it
  // is 'n' although the answer is Grant. A plain denial prompts again, so "dg" takes two prompts.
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
  // http and https pass in either letter case. Another scheme, a missing host, a space or a
  // control character makes OpenURL return false and leaves openedUrls as it was.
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

namespace engine {
namespace {

TEST(VoiceInputTest, TheScriptedMicrophoneCapturesOnlyWhatItMayAndBoundsWhatWaits) {
  bool allowed = false;
  ScriptedVoiceInput microphone([&] { return allowed; });
  std::vector<float> out(8);
  const float fed[] = {0.5f, NAN, 2.0f, -INFINITY};
  microphone.Feed(fed);
  EXPECT_EQ(microphone.Read(out), 0u) << "nothing is captured without the permission";
  allowed = true;
  microphone.Feed(fed);
  ASSERT_EQ(microphone.Read(out), 4u);
  // NaN and -infinity come out as silence, and 2.0 is held to 1.
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 4),
            (std::vector<float>{0.5f, 0.0f, 1.0f, 0.0f}));
  microphone.Feed(fed);
  allowed = false;
  // Reading without permission drops the four waiting samples instead of holding them, so the next
  // permitted read finds nothing.
  EXPECT_EQ(microphone.Read(out), 0u);
  allowed = true;
  EXPECT_EQ(microphone.Read(out), 0u) << "what waited when the permission went is gone";
  std::vector<float> tooMuch(size_t{ScriptedVoiceInput::kMaxSeconds + 1} * VoiceInput::kSampleRate);
  microphone.Feed(tooMuch);
  EXPECT_EQ(microphone.buffered(),
            size_t{ScriptedVoiceInput::kMaxSeconds} * VoiceInput::kSampleRate);
}

TEST(VoiceInputTest, ThePlatformMicrophoneIsAComputersUntilAPhoneOneIsInstalled) {
  Context ctx("mic");
  Platform& platform = Platform::Of(ctx);
  auto& computer = dynamic_cast<ScriptedVoiceInput&>(platform.voiceInput());
  const float one[] = {0.1f};
  computer.Feed(one);
  EXPECT_EQ(computer.buffered(), 1u);
  // The callback looks the permission up afresh, so the same microphone refuses a sample before
  // Request() and takes one after it. It holds platform by reference, so platform must outlive it.
  auto& phone = platform.SetVoiceInput(std::make_unique<ScriptedVoiceInput>(
      [&platform] { return platform.microphone().HasPermission(); }));
  phone.Feed(one);
  EXPECT_EQ(phone.buffered(), 0u);
  platform.microphone().Request();
  phone.Feed(one);
  EXPECT_EQ(phone.buffered(), 1u);
  EXPECT_EQ(&platform.voiceInput(), &phone);
}

}  // namespace
}  // namespace engine
