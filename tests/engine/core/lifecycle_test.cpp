/*
 * Drives a small world through frames and checks which hooks its components receive, in what
 * order, and what survives a destruction or a change of scene. A component gets a label and a
 * pointer to a journal, set-up entries are cleared, and the entries that follow are compared with
 * an exact list. Refs tell whether an object or component still exists after a step. Helper
 * components act from inside their own hooks, where they create objects, change the tree or
 * replace the scene. Tests that run a table of cases build a fresh world for each case.
 */
#include "tests/support/test_world.h"

#include <functional>

namespace iw {
namespace {

using test::Recorder;

class Lifecycle : public test::TestWorld {
protected:
    // Builds the recorder while its object is inactive, so the journal sees every hook.
    Recorder& recorder(const std::string& label, SceneObject* parent = nullptr, bool active = true) {
        SceneObject& o = make(label, parent);
        // Adding a component to an active object runs its creation hooks at once, before label and
        // journal could be set. Deactivating first holds them back until setActive below.
        o.setActive(false);
        auto& r = o.addComponent<Recorder>();
        r.label = label;
        r.journal = &journal;
        // With active false this changes nothing, so the creation hooks stay pending and the
        // journal stays empty for this recorder.
        o.setActive(active);
        return r;
    }
};

TEST_F(Lifecycle, HooksOfOneFrameRunInTheDocumentedOrder) {
    recorder("a");
    // Drops the create and enable entries that the activation inside recorder() has just written.
    journal.clear();
    // Two frames of 1/60 s: the first has no physics step due yet, the second one.
    step(2);
    // A physics step covers 0.02 s. One frame brings 0.0167 s, too little for a step; after two
    // frames 0.0333 s have passed, so a:physics opens the second frame, ahead of its update.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "a:update", "a:late", "a:physics",
                                                 "a:update", "a:late"}));
}

TEST_F(Lifecycle, CreationHooksOfActivationRunBeforeAnyEnableAndStartAfter) {
    SceneObject& root = make("root");
    // The children are added below an inactive root, so neither is created yet and one activation
    // later covers both of them together.
    root.setActive(false);
    for (const char* name : {"x", "y"}) {
        auto& r = make(name, &root).addComponent<Recorder>();
        r.label = name;
        r.journal = &journal;
    }
    // The subtree is walked once for creation and then again for enabling, so x is not enabled
    // until y has been created too. A component may therefore rely in its enable hook on its
    // siblings having been created.
    root.setActive(true);
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"x:create", "y:create", "x:enable", "y:enable",
                                                 "x:start", "y:start", "x:update", "y:update",
                                                 "x:late", "y:late"}));
}

// A Recorder with a start order of -10, which puts it ahead of a plain Recorder even when it is
// added later.
class Early : public Recorder {
public:
    static constexpr const char* typeName = "Early";
    static void describe(TypeBuilder& t) { t.startOrder(-10); }
};

TEST_F(Lifecycle, LowerStartOrderStartsFirst) {
    // The plain recorder is made first on purpose: by order of creation it would start first, so
    // only the start order can explain the result below.
    auto& late = recorder("late");
    SceneObject& o = make("early");
    o.setActive(false);
    auto& e = o.addComponent<Early>();
    e.label = "early";
    e.journal = &journal;
    o.setActive(true);
    journal.clear();
    step();
    // Stops the test here if fewer than two entries arrived, since the indexing below would
    // otherwise read past the end.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "early:start");
    EXPECT_EQ(journal[1], "late:start");
    (void)late;
}

TEST_F(Lifecycle, StartRunsOnceAndOnlyWhenEnabled) {
    auto& r = recorder("a");
    // Disabled before its first frame, the component has been created but has not started, and the
    // start stays pending.
    r.setEnabled(false);
    journal.clear();
    step();
    // The message is evaluated only when the check fails, which means the journal has an entry, so
    // front() is valid there.
    EXPECT_TRUE(journal.empty()) << journal.front();
    r.setEnabled(true);
    step();
    // Turning the component off and on again must not bring a second start. Of the three steps,
    // the first ran while it was disabled, which leaves two updates.
    r.setEnabled(false);
    r.setEnabled(true);
    step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:start"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:update"), 2);
}

TEST_F(Lifecycle, DeactivationCascadesThroughTheActiveSubtreeOnly) {
    auto& parent = recorder("p");
    auto& child = recorder("c", &parent.object());
    // The sleeper is switched off by its own flag, so it was inactive before its parent and has
    // not been created yet.
    auto& sleeper = recorder("s", &parent.object(), false);
    journal.clear();
    parent.object().setActive(false);
    // The sleeper has no entry: it was not active, so nothing changes for it. Hooks run from the
    // parent down.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:disable", "c:disable"}));
    EXPECT_FALSE(child.object().activeInHierarchy());
    // Deactivating a parent leaves the child's own flag alone; only the combined state changes.
    // That flag is how the child, but not the sleeper, comes back with the parent.
    EXPECT_TRUE(child.object().activeSelf());
    journal.clear();
    parent.object().setActive(true);
    // No create entries here, because creation happens once per component and not at each
    // activation.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:enable", "c:enable"}));
    journal.clear();
    sleeper.object().setActive(true);
    // The creation that was held back since set-up runs now, immediately before the first enable.
    EXPECT_EQ(journal, (std::vector<std::string>{"s:create", "s:enable"}));
}

TEST_F(Lifecycle, InactiveObjectsAreNotCreatedUntilFirstActivated) {
    auto& r = recorder("a", nullptr, false);
    // Frames that pass while the object is inactive neither create nor start its component.
    step(3);
    EXPECT_TRUE(journal.empty());
    r.object().setActive(true);
    step();
    EXPECT_EQ(journal.front(), "a:create");
}

TEST_F(Lifecycle, DisablingAComponentTouchesItAlone) {
    auto& a = recorder("a");
    SceneObject& o = a.object();
    // This one joins an active object, so its creation hooks have already run by the time label
    // and journal are set.
    auto& b = o.addComponent<Recorder>();
    b.label = "b";
    b.journal = &journal;
    // Lets both components start first, so that the counts below concern updates of components
    // already running.
    step();
    journal.clear();
    a.setEnabled(false);
    EXPECT_EQ(journal, std::vector<std::string>{"a:disable"});
    step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:update"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:update"), 1);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    auto& a = recorder("a");
    SceneObject& hidden = make("hidden");
    hidden.setActive(false);
    journal.clear();
    // The object's own flag is untouched. Moving it below a hidden parent is enough to make it
    // inactive, and the hook runs inside setParent without waiting for a frame.
    a.object().setParent(&hidden);
    EXPECT_EQ(journal, std::vector<std::string>{"a:disable"});
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrame) {
    auto& a = recorder("a");
    // A Ref tests false once its target has been destroyed, so it can be asked after the step,
    // when the plain references must no longer be used.
    Ref<SceneObject> handle(a.object());
    Ref<Recorder> comp(a);
    step();
    journal.clear();
    destroy(a.object());
    EXPECT_TRUE(handle);  // still there until the frame ends
    step();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    // The frame still runs for it; the end of the frame takes it away.
    std::vector<std::string> tail(journal.end() - 4, journal.end());
    // Compares the last four entries because this is the second frame, which begins with
    // a:physics: two frames of 1/60 s pass the 0.02 s of a physics step.
    EXPECT_EQ(tail, (std::vector<std::string>{"a:update", "a:late", "a:disable", "a:destroy"}));
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestructionFollowsScaledTime) {
    auto& a = recorder("a");
    Ref<SceneObject> handle(a.object());
    destroy(a.object(), 0.5f);
    // 29 frames make 0.483 s, just short of the delay of 0.5 s.
    step(29);
    EXPECT_TRUE(handle);
    step(1);  // 30 frames of 1/60 s
    EXPECT_FALSE(handle);
}

TEST_F(Lifecycle, DestroyingAParentTakesTheSubtreeAndDestroyingAComponentOnlyIt) {
    auto& p = recorder("p");
    auto& c = recorder("c", &p.object());
    auto& extra = c.object().addComponent<Recorder>();
    Ref<SceneObject> child(c.object());
    Ref<Recorder> extraRef(extra);
    // Removes one of two components on the child. The object and its other recorder must stay.
    destroy(extra);
    step();
    EXPECT_FALSE(extraRef);
    EXPECT_TRUE(child);
    // Only the parent is named here, and the child must go in the same frame as part of its
    // subtree.
    destroy(p.object());
    step();
    EXPECT_FALSE(child);
}

TEST_F(Lifecycle, ComponentsAddedAtRunTimeAreCreatedAtOnce) {
    SceneObject& o = make("o");
    step();
    auto& r = o.addComponent<Recorder>();
    // Holds before any frame has run, so creation and enabling happened inside addComponent.
    EXPECT_TRUE(r.isActiveAndEnabled());
    r.journal = &journal;
    r.label = "r";
    step();
    // Creation and enabling came before the journal was attached, which makes the start the first
    // entry it can hold.
    EXPECT_EQ(journal.front(), "r:start");
}

// Creates an object with a recorder from its own start hook, that is, while the world is working
// through the pending starts.
struct Spawner : Component {
    static constexpr const char* typeName = "Spawner";
    static void describe(TypeBuilder&) {}
    std::vector<std::string>* journal = nullptr;
    void onStart() override {
        auto& r = scene().createObject("spawned").addComponent<Recorder>();
        r.journal = journal;
        r.label = "spawned";
    }
};

TEST_F(Lifecycle, ObjectsCreatedDuringAStartHookStartInTheSameFrame) {
    SceneObject& o = make("o");
    o.setActive(false);
    o.addComponent<Spawner>().journal = &journal;
    o.setActive(true);
    step();
    // One step has run, so the start pass must also pick up components that are added while it is
    // under way, instead of leaving them for the next frame.
    EXPECT_EQ(journal.front(), "spawned:start");
}

// Has no hooks and exposes no methods. It serves as something to look up by type and as a
// component that messages pass by.
struct Marker : Component {
    static constexpr const char* typeName = "Marker";
    static void describe(TypeBuilder&) {}
};

TEST_F(Lifecycle, LookupsOnChildrenAndParentsRespectActivity) {
    SceneObject& root = make("root");
    SceneObject& mid = make("mid", &root);
    SceneObject& leaf = make("leaf", &mid);
    auto& m = leaf.addComponent<Marker>();
    // The search goes down through all levels, here from root past mid to leaf.
    EXPECT_EQ(root.getComponentInChildren<Marker>(), &m);
    // The search upwards begins at the object itself, so leaf finds its own component, while root,
    // with nothing above it, finds none.
    EXPECT_EQ(leaf.getComponentInParent<Marker>(), &m);
    EXPECT_EQ(root.getComponentInParent<Marker>(), nullptr);
    // leaf keeps its own flag but becomes inactive through mid. Lookups then skip it unless their
    // argument asks for inactive objects too.
    mid.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Marker>(true), &m);
    EXPECT_EQ(world.scene().findFirst<Marker>(), nullptr);
    EXPECT_EQ(world.scene().findAll<Marker>(true).size(), 1u);
    mid.setActive(true);
    m.setEnabled(false);  // disabled components are still found
    EXPECT_EQ(world.scene().findFirst<Marker>(), &m);
    // find takes a path from the root with slashes between the names, or a bare name that may lie
    // at any depth.
    EXPECT_EQ(world.scene().find("root/mid/leaf"), &leaf);
    EXPECT_EQ(world.scene().find("leaf"), &leaf);
}

TEST_F(Lifecycle, SendMessageReachesEveryComponentThatExposesTheName) {
    auto& a = recorder("a");
    auto& b = a.object().addComponent<Recorder>();
    b.label = "b";
    b.journal = &journal;
    // Exposes neither name, so both messages must pass it over without failing.
    a.object().addComponent<Marker>();
    journal.clear();
    a.object().sendMessage("Ping");
    a.object().sendMessage("PingWith", 7);
    // A name that no component exposes is ignored and leaves no entry.
    a.object().sendMessage("NobodyHasThis");
    // Each message reaches all components of the object, in the order they were added, before the
    // next is sent. The argument 7 ends up in the entry as Ping7.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Ping", "b:Ping", "a:Ping7", "b:Ping7"}));
}

// Leaves something behind when it goes, as an effect that outlives its ship would.
struct Wrecker : Component {
    static constexpr const char* typeName = "Wrecker";
    static void describe(TypeBuilder&) {}
    // Runs while the scene is taking its objects apart, so the new object arrives after the
    // unloading has begun.
    void onDestroy() override { scene().createObject("wreck").addComponent<Ticking>(); }

    // If its enable hook ran, it would leave a sequence and a repeating call in the scheduler. The
    // checks in the test below would then notice it.
    struct Ticking : Component {
        static constexpr const char* typeName = "Ticking";
        static void describe(TypeBuilder& t) { t.method("Tick", &Ticking::Tick); }
        void onEnable() override {
            startSequence(forever());
            invokeRepeating("Tick", 0, 1);
        }
        void Tick() {}
        // Has no end of its own: once started, it would count as running until the scheduler drops
        // it.
        static Sequence forever() {
            for (;;) co_await NextFrame{};
        }
    };
};

TEST_F(Lifecycle, ObjectsMadeWhileTheSceneIsUnloadingStayInertAndGoWithIt) {
    make<Wrecker>("ship");
    step();
    // Unloading destroys the ship, whose destroy hook creates the wreck in the scene that is going
    // away.
    world.replaceScene(world.makeScene("next"));
    // Nothing of the old scene may keep running in the scheduler once its objects are gone.
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
    EXPECT_EQ(world.scene().find("wreck"), nullptr);
    // Further frames would run any call or sequence left behind for a component that is gone.
    step(3);
}

TEST_F(Lifecycle, ReplacingTheSceneDestroysTheOldObjectsAndKeepsRecords) {
    struct Session {
        int level = 1;
    };
    // 5 differs from the default of 1, so a record made anew with the next scene would show up in
    // the check below.
    world.record<Session>().level = 5;
    auto& a = recorder("a");
    Ref<Recorder> handle(a);
    journal.clear();
    world.replaceScene(world.makeScene("next"));
    EXPECT_FALSE(handle);
    // No step was needed: called outside a frame, replaceScene runs the disable and destroy hooks
    // before it returns.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:disable", "a:destroy"}));
    EXPECT_EQ(world.record<Session>().level, 5);
    EXPECT_EQ(world.scene().name, "next");
}

// Runs a change of the object tree from inside its own destruction.
struct DyingWish : Component {
    static constexpr const char* typeName = "DyingWish";
    static void describe(TypeBuilder&) {}
    // Either may stay empty. The hooks test them first, since calling an empty std::function
    // throws.
    std::function<void(DyingWish&)> inDisable, inDestroy;
    void onDisable() override {
        if (inDisable) inDisable(*this);
    }
    void onDestroy() override {
        if (inDestroy) inDestroy(*this);
    }
};

TEST_F(Lifecycle, ChangingTheTreeOfAnObjectBeingDestroyedIsRefused) {
    // One forbidden change, the hook it is made from and the way the destruction comes about.
    struct Case {
        const char* name;
        std::function<void(DyingWish&)> change;
        bool inDisable;
        bool byUnload;  // the scene is replaced instead of the object destroyed
    };
    // Looks the object up in the world of the running case, as every case builds its own scene
    // with an object of that name.
    auto other = [](DyingWish& w) -> SceneObject& { return *w.scene().find("other"); };
    std::vector<Case> cases = {
        {"adds a component to its object",
         [](DyingWish& w) { w.object().addComponent<Marker>(); }, false, false},
        {"adds a component to its object while disabled",
         [](DyingWish& w) { w.object().addComponent<Marker>(); }, true, false},
        {"adds a component to its child",
         [](DyingWish& w) { w.object().children()[0]->addComponent<Marker>(); }, false, false},
        {"creates a child under its object",
         [](DyingWish& w) { w.scene().createObject("orphan", &w.object()); }, false, false},
        {"copies another object under its object",
         [&](DyingWish& w) { w.scene().instantiate(other(w), &w.object()); }, false, false},
        {"moves another object under its object",
         [&](DyingWish& w) { other(w).setParent(&w.object()); }, false, false},
        {"moves its child out to the scene root",
         [](DyingWish& w) { w.object().children()[0]->setParent(nullptr); }, false, false},
        {"creates a child under its object while the scene unloads",
         [](DyingWish& w) { w.scene().createObject("orphan", &w.object()); }, false, true},
    };
    for (const Case& c : cases) {
        // The block runs in a child process that must end with a message matching the text below.
        // Its world is built inside the block, so the test's own process is untouched and the loop
        // can go on.
        EXPECT_DEATH(
            {
                World caseWorld;
                caseWorld.log().setEcho(false);
                Scene& scene = caseWorld.scene();
                scene.createObject("other");
                SceneObject& ship = scene.createObject("ship");
                scene.createObject("crew", &ship);
                auto& wish = ship.addComponent<DyingWish>();
                // Components after the hook's own, filling the list to its capacity.
                ship.addComponent<Marker>();
                ship.addComponent<Marker>();
                (c.inDisable ? wish.inDisable : wish.inDestroy) = c.change;
                caseWorld.frame(1.0f / 60);
                if (c.byUnload) {
                    // Takes effect at once, so the hook runs inside this call and no further frame
                    // is needed.
                    caseWorld.replaceScene(caseWorld.makeScene("next"));
                } else {
                    // This merely marks the ship. Its hooks run at the end of the next frame,
                    // hence the second call of frame.
                    destroy(ship);
                    caseWorld.frame(1.0f / 60);
                }
            },
            "being destroyed")
            << c.name;
    }
}

TEST_F(Lifecycle, WhatADestructionHookMakesElsewhereLivesOn) {
    SceneObject& ship = make("ship");
    SceneObject& dock = make("dock");
    auto& wish = ship.addComponent<DyingWish>();
    wish.inDestroy = [&](DyingWish& w) {
        // The new parent is the dock, which is not being destroyed, so the change is allowed
        // although it comes from a destroy hook.
        SceneObject& wreck = w.scene().createObject("wreck", &dock);
        wreck.addComponent<Marker>();
        w.scene().instantiate(wreck);
    };
    step();
    destroy(ship);
    step();
    SceneObject* wreck = dock.findChild("wreck");
    // Stops the test on null, because the pointer is dereferenced below.
    ASSERT_NE(wreck, nullptr);
    EXPECT_NE(wreck->getComponent<Marker>(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>(wreck));
    EXPECT_NE(world.scene().find("wreck(Clone)"), nullptr);
    // The dock, the wreck and its clone remain; the ship is gone.
    EXPECT_EQ(world.scene().objectCount(), 3u);
}

// Replaces the scene from one chosen hook and goes on using itself afterwards.
struct SceneSwapper : Component {
    static constexpr const char* typeName = "SceneSwapper";
    static void describe(TypeBuilder& t) { t.method("Ping", &SceneSwapper::Ping); }
    // Name of the hook that replaces the scene, compared with the name each hook passes to hook().
    std::string when;
    std::vector<std::string>* journal = nullptr;
    bool swapped = false;

    void hook(const std::string& name) {
        // The first enable runs inside addComponent, before the journal is set, and returns here.
        // It therefore neither appears in the lists nor triggers the replacement.
        if (!journal) return;
        journal->push_back(name);
        if (name != when || swapped) return;
        // Set before the call, so that a later run of the same hook cannot ask for another scene.
        swapped = true;
        world().replaceScene(world().makeScene("next"));
        // Reads members after the replacement was asked for. This works only if the component
        // still exists, so the world has to put the unloading off until the hook has returned.
        journal->push_back(name + " went on");
    }
    Sequence run() {
        co_await NextFrame{};
        hook("sequence");
        // Idles on, so that "sequence" is noted once and the sequence is still alive when the
        // scene goes.
        for (;;) co_await NextFrame{};
    }
    void onStart() override {
        hook("start");
        // A delay of 0 means the following frame, and the sequence also waits one frame first.
        // Both are therefore noted from the second frame on.
        invoke("Ping", 0);
        startSequence(run());
    }
    void onEnable() override { hook("enable"); }
    void onPhysicsStep() override { hook("physics"); }
    void onUpdate() override {
        hook("update");
        // The destroy hook needs something to set it off, so in this case the object destroys
        // itself in its second frame.
        if (when == "destroy" && time().frame == 2) destroy(object());
    }
    void Ping() { hook("call"); }
    void onLateUpdate() override { hook("late"); }
    // Writes to the journal directly instead of through hook(), so disabling cannot trigger a
    // replacement.
    void onDisable() override {
        if (journal) journal->push_back("disable");
    }
    void onDestroy() override { hook("destroy"); }
};

TEST_F(Lifecycle, ASceneReplacedFromAHookIsReplacedOnceTheHooksHaveReturned) {
    using Journal = std::vector<std::string>;
    // What a first frame notes when nothing is replaced in it. Cases that swap in the second frame
    // put it in front of their own entries.
    const Journal firstFrame = {"start", "physics", "update", "late"};
    auto then = [&](Journal rest) {
        Journal all = firstFrame;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    struct Case {
        std::string when;
        Journal expected;  // two frames of 0.02 s, one physics step each
    };
    std::vector<Case> cases = {
        {"start", {"start", "start went on", "physics", "update", "late", "disable", "destroy"}},
        {"physics", {"start", "physics", "physics went on", "update", "late", "disable", "destroy"}},
        {"update", {"start", "physics", "update", "update went on", "late", "disable", "destroy"}},
        {"late", {"start", "physics", "update", "late", "late went on", "disable", "destroy"}},
        {"call", then({"physics", "update", "call", "call went on", "sequence", "late", "disable",
                       "destroy"})},
        {"sequence", then({"physics", "update", "call", "sequence", "sequence went on", "late",
                           "disable", "destroy"})},
        {"destroy", then({"physics", "update", "call", "sequence", "late", "disable", "destroy",
                          "destroy went on"})},
        // Between the frames, the test turns the component off and on again.
        {"enable", then({"disable", "enable", "enable went on", "disable", "destroy"})},
    };
    for (const Case& c : cases) {
        // Declared before the world, so it outlives the component that writes to it, even while
        // the world is torn down.
        Journal got;
        World caseWorld;
        caseWorld.log().setEcho(false);
        auto& swapper = caseWorld.scene().createObject("swapper").addComponent<SceneSwapper>();
        swapper.when = c.when;
        swapper.journal = &got;
        Ref<SceneSwapper> handle(swapper);
        caseWorld.frame(0.02f);
        // After a swap in the first frame the reference dangles, so the handle is asked before the
        // component is touched.
        if (c.when == "enable" && handle) {
            swapper.setEnabled(false);
            swapper.setEnabled(true);
        }
        // Skipped when the component has already gone with its scene. In the "enable" case no
        // entry of a second frame is expected, as the swap comes before it.
        if (handle) caseWorld.frame(0.02f);
        EXPECT_EQ(got, c.expected) << "replaced in " << c.when;
        EXPECT_FALSE(handle) << "replaced in " << c.when;
        EXPECT_EQ(caseWorld.scene().name, "next") << "replaced in " << c.when;
    }
}

}  // namespace
}  // namespace iw
