#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using eng::Routine;
using Steps = std::vector<std::string>;

class Host : public eng::Component {};

// Renders mark "render" so a test can see where in the frame a routine resumed.
struct Trace {
    Steps steps;
    void render() { steps.push_back("render"); }
};

Routine nextThenEnd(Trace& t) {
    t.steps.push_back("start");
    co_await eng::nextFrame();
    t.steps.push_back("next");
    co_await eng::endOfFrame();
    t.steps.push_back("end");
}

TEST(Routine, RunsToFirstWaitThenNextFrameBeforeRenderAndEndOfFrameAfter) {
    eng::testing::FrameDriver driver;
    Trace t;
    auto& host = eng::Object::create("h").addComponent<Host>();
    host.startRoutine("r", nextThenEnd(t));
    EXPECT_EQ(t.steps, (Steps{"start"}));
    driver.frame([&] { t.render(); });
    EXPECT_EQ(t.steps, (Steps{"start", "next", "render", "end"}));
    EXPECT_EQ(driver.scene().routineCount(), 0u);
}

Routine endOfFrameTwice(int& count) {
    co_await eng::endOfFrame();
    ++count;
    co_await eng::endOfFrame();  // awaited inside the end-of-frame phase: waits for the next frame
    ++count;
}

TEST(Routine, EndOfFrameAwaitedAtEndOfFrameWaitsAWholeFrame) {
    eng::testing::FrameDriver driver;
    int count = 0;
    eng::Object::create("h").addComponent<Host>().startRoutine(endOfFrameTwice(count));
    driver.frame();
    EXPECT_EQ(count, 1);
    driver.frame();
    EXPECT_EQ(count, 2);
}

Routine waitGame(bool& done, double t) {
    co_await eng::seconds(t);
    done = true;
}

Routine waitReal(bool& done, double t) {
    co_await eng::realtimeSeconds(t);
    done = true;
}

TEST(Routine, GameTimeStopsUnderTimeScaleZeroRealTimeDoesNot) {
    eng::testing::FrameDriver driver(0.1);
    bool game = false;
    bool real = false;
    auto& host = eng::Object::create("h").addComponent<Host>();
    eng::Time::setTimeScale(0.0f);
    host.startRoutine(waitGame(game, 0.25));
    host.startRoutine(waitReal(real, 0.25));
    driver.frames(5);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    eng::Time::setTimeScale(1.0f);
    driver.frames(3);
    EXPECT_TRUE(game);
}

TEST(Routine, SecondsResumesOnTheFirstFrameAtOrPastTheTime) {
    eng::testing::FrameDriver driver(0.1);
    bool done = false;
    eng::Object::create("h").addComponent<Host>().startRoutine(waitGame(done, 0.3));
    driver.frames(2);
    EXPECT_FALSE(done);
    driver.frames(2);  // time passes 0.3 within this stretch (float steps may land either side)
    EXPECT_TRUE(done);
}

Routine forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await eng::nextFrame();
    }
}

TEST(Routine, StopByNameStopsOnlyThatComponentsRoutinesOfThatName) {
    eng::testing::FrameDriver driver;
    int a1 = 0, a2 = 0, b1 = 0;
    auto& a = eng::Object::create("a").addComponent<Host>();
    auto& b = eng::Object::create("b").addComponent<Host>();
    a.startRoutine("spin", forever(a1));
    a.startRoutine("other", forever(a2));
    b.startRoutine("spin", forever(b1));
    driver.frame();
    a.stopRoutine("spin");
    driver.frames(2);
    EXPECT_EQ(a1, 2);
    EXPECT_EQ(a2, 4);
    EXPECT_EQ(b1, 4);
    EXPECT_FALSE(a.isRoutineRunning("spin"));
    EXPECT_TRUE(b.isRoutineRunning("spin"));
}

TEST(Routine, DeactivatingAnAncestorStopsRoutinesForGood) {
    eng::testing::FrameDriver driver;
    int ticks = 0;
    eng::Object& parent = eng::Object::create("p");
    auto& host = eng::Object::create("c", &parent).addComponent<Host>();
    host.startRoutine("spin", forever(ticks));
    driver.frame();
    parent.setActive(false);
    parent.setActive(true);  // reactivation does not resume it
    driver.frames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(host.isRoutineRunning("spin"));
}

TEST(Routine, DisablingTheComponentKeepsItsRoutinesRunning) {
    eng::testing::FrameDriver driver;
    int ticks = 0;
    auto& host = eng::Object::create("h").addComponent<Host>();
    host.startRoutine(forever(ticks));
    host.setEnabled(false);
    driver.frames(2);
    EXPECT_EQ(ticks, 3);
}

TEST(Routine, DestroyingTheOwnerStopsItsRoutines) {
    eng::testing::FrameDriver driver;
    int ticks = 0;
    eng::Object& o = eng::Object::create("h");
    o.addComponent<Host>().startRoutine(forever(ticks));
    eng::destroy(o);
    driver.frames(3);
    EXPECT_EQ(ticks, 2);  // the frame of the deferred destroy still ran it
    EXPECT_EQ(driver.scene().routineCount(), 0u);
}

TEST(Routine, CannotStartOnInactiveObject) {
    eng::testing::FrameDriver driver;
    eng::Log::Capture log;
    int ticks = 0;
    eng::Object& o = eng::Object::create("sleeping");
    auto& host = o.addComponent<Host>();
    o.setActive(false);
    EXPECT_FALSE(host.startRoutine("spin", forever(ticks)));
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "sleeping"));
}

Routine child(Steps& s, int frames) {
    s.push_back("child-start");
    for (int i = 0; i < frames; ++i) {
        co_await eng::nextFrame();
    }
    s.push_back("child-end");
}

Routine parent(Steps& s) {
    s.push_back("parent-start");
    co_await child(s, 0);  // finishes at once: no frame passes
    s.push_back("after-quick");
    co_await child(s, 2);
    s.push_back("parent-end");
}

TEST(Routine, AwaitingARoutineRunsItToCompletionFirst) {
    eng::testing::FrameDriver driver;
    Steps s;
    eng::Object::create("h").addComponent<Host>().startRoutine(parent(s));
    EXPECT_EQ(s, (Steps{"parent-start", "child-start", "child-end", "after-quick", "child-start"}));
    driver.frame();
    EXPECT_EQ(s.size(), 5u);
    driver.frame();
    EXPECT_EQ(s.back(), "parent-end");
}

Routine thrower() {
    co_await eng::nextFrame();
    throw std::runtime_error("boom");
}

Routine catcher(std::string& caught) {
    try {
        co_await thrower();
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
}

TEST(Routine, ChildFailureReachesParentAndTopLevelFailureIsLogged) {
    eng::testing::FrameDriver driver;
    eng::Log::Capture log;
    std::string caught;
    auto& host = eng::Object::create("h").addComponent<Host>();
    host.startRoutine("catcher", catcher(caught));
    host.startRoutine("thrower", thrower());
    driver.frame();
    EXPECT_EQ(caught, "boom");
    EXPECT_TRUE(log.contains(eng::Log::Level::Error, "routine 'thrower' on 'h' failed: boom"));
}

struct FakeRequest {
    bool done = false;
    bool isDone() const { return done; }
};

Routine awaitRequest(FakeRequest& r, bool& resumed) {
    co_await r;
    resumed = true;
}

Routine awaitPredicate(int& value, bool& resumed) {
    co_await eng::until([&] { return value >= 3; });
    resumed = true;
}

TEST(Routine, AwaitsAnythingWithIsDoneAndPredicates) {
    eng::testing::FrameDriver driver;
    FakeRequest request;
    int value = 0;
    bool requestResumed = false;
    bool predicateResumed = false;
    auto& host = eng::Object::create("h").addComponent<Host>();
    host.startRoutine(awaitRequest(request, requestResumed));
    host.startRoutine(awaitPredicate(value, predicateResumed));
    driver.frames(2);
    EXPECT_FALSE(requestResumed);
    request.done = true;
    value = 3;
    driver.frame();
    EXPECT_TRUE(requestResumed);
    EXPECT_TRUE(predicateResumed);
}

}  // namespace

// Temporaries with destructors inside a co_await expression (a std::function built from a lambda
// with by-value captures, a shared_ptr from a call) must be destroyed exactly once. GCC 12
// destroyed them twice; ASan turns a regression into a double free here.
Routine waitWithCallback(std::function<bool()> ready, std::shared_ptr<int> witness, int& calls) {
    co_await eng::until([ready, &calls] {
        ++calls;
        return ready();
    });
    ++*witness;
}

Routine awaitTemporaries(std::shared_ptr<std::string> label, int& calls, std::weak_ptr<int>& seen) {
    auto witness = std::make_shared<int>(0);
    seen = witness;
    co_await waitWithCallback(
        std::function<bool()>([label, witness] { return *witness == 0 && label->size() == 5; }),
        std::make_shared<int>(*witness), calls);
    co_await eng::until([label, copy = std::string(*label)] { return copy == *label; });
    *witness += 1;
}

TEST(Routine, TemporariesPassedToAnAwaitedRoutineAreDestroyedOnce) {
    eng::testing::FrameDriver driver;
    int calls = 0;
    std::weak_ptr<int> seen;
    auto label = std::make_shared<std::string>("label");
    auto& host = eng::Object::create("h").addComponent<Host>();
    host.startRoutine("temporaries", awaitTemporaries(label, calls, seen));
    driver.frame();
    driver.frame();
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(seen.expired()) << "the routine finished and released what it held";
    EXPECT_EQ(label.use_count(), 1) << "every capture of the label was destroyed";
}
