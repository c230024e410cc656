#include "tests/support/test_world.h"

namespace iw {
namespace {

using Journal = std::vector<std::string>;

// Notes every hook it receives; the one labelled "a" also has a scheduled call and a sequence
// every frame, and destroys "victim" in the second frame.
struct FrameRecorder : Component {
    static constexpr const char* typeName = "FrameRecorder";
    static void describe(TypeBuilder& t) { t.method("Ping", &FrameRecorder::Ping); }
    std::string label;
    Journal* journal = nullptr;

    void note(const std::string& hook) {
        if (journal) journal->push_back(label + ":" + hook);
    }
    Sequence everyFrame() {
        for (;;) {
            co_await NextFrame{};
            note("sequence");
        }
    }
    void onStart() override {
        note("start");
        if (label != "a") return;
        invokeRepeating("Ping", 0, 0.02f);
        startSequence(everyFrame());
    }
    void onPhysicsStep() override { note("physics"); }
    void onUpdate() override {
        note("update");
        if (label == "a" && time().frame == 2) destroy(*scene().find("victim"));
    }
    void onLateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("call"); }
};

FrameRecorder& addRecorder(Scene& scene, const std::string& label, Journal& journal) {
    auto& r = scene.createObject(label).addComponent<FrameRecorder>();
    r.label = label;
    r.journal = &journal;
    return r;
}

// Notes each phase the world calls; in the second frame's input phase it brings a component.
struct FrameService : Service {
    Journal* journal = nullptr;
    void simulate(float step) override { journal->push_back(str("service:simulate ", step)); }
    void readInput() override {
        journal->push_back("service:readInput");
        if (world().time().frame == 2) addRecorder(world().scene(), "latecomer", *journal);
    }
    void animate() override { journal->push_back("service:animate"); }
    void endFrame() override { journal->push_back("service:endFrame"); }
    void draw() override { journal->push_back("service:draw"); }
};

using Frame = test::TestWorld;

TEST_F(Frame, OneFrameRunsEveryStepInTheDocumentedOrder) {
    world.addService(std::make_unique<FrameService>()).journal = &journal;
    Scene& scene = world.scene();
    addRecorder(scene, "a", journal);
    addRecorder(scene, "victim", journal);
    destroy(addRecorder(scene, "delayed", journal).object(), 0.03f);
    world.frame(0.02f);
    journal.clear();
    addRecorder(scene, "newcomer", journal);
    world.frame(0.02f);  // one physics step; the delayed destruction falls due
    Journal expected = {
        // 1. starts of what arrived since the last start point
        "newcomer:start",
        // 2. the physics step: every onPhysicsStep, then the services
        "a:physics", "victim:physics", "delayed:physics", "newcomer:physics",
        "service:simulate 0.02",
        // 3. input
        "service:readInput",
        // 4. starts of what arrived in 2 and 3
        "latecomer:start",
        // 5. updates
        "a:update", "victim:update", "delayed:update", "newcomer:update", "latecomer:update",
        // 6. scheduled calls, then sequences
        "a:call", "a:sequence",
        // 7. animation
        "service:animate",
        // 8. late updates
        "a:late", "victim:late", "delayed:late", "newcomer:late", "latecomer:late",
        // 9. destruction, then the delayed destruction that is due
        "victim:disable", "victim:destroy", "delayed:disable", "delayed:destroy",
        // 10. end of frame, 11. drawing
        "service:endFrame", "service:draw",
    };
    EXPECT_EQ(journal, expected);
}

}  // namespace
}  // namespace iw
