// A world with input and the UI for UI tests: canvases and elements in a line, fingers that
// press, move and lift, and a component that records the calls buttons make.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/input/frame_writes.h"
#include "tests/support/test_world.h"

namespace iw::test {

// Records the calls it receives by name, as "Method" or "Method:argument".
class CallLog : public Component {
public:
    static constexpr const char* typeName = "CallLog";
    static void describe(TypeBuilder& t) {
        t.method("Hit", &CallLog::Hit)
            .method("TakeBool", &CallLog::TakeBool)
            .method("TakeInt", &CallLog::TakeInt)
            .method("TakeFloat", &CallLog::TakeFloat)
            .method("TakeString", &CallLog::TakeString);
    }
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void TakeBool(bool v) { calls.push_back(v ? "TakeBool:true" : "TakeBool:false"); }
    void TakeInt(int v) { calls.push_back("TakeInt:" + std::to_string(v)); }
    void TakeFloat(float v) { calls.push_back(str("TakeFloat:", v)); }
    void TakeString(const std::string& v) { calls.push_back("TakeString:" + v); }
};

// Public helpers, so that tables of cases can build scenes through the fixture.
class UiTest : public TestWorld {
public:
    using TestWorld::make;
    using TestWorld::step;

    UiTest() {
        input = &world.addService(std::make_unique<Input>());
        writes = static_cast<FrameWrites*>(&input->addSource(std::make_unique<FrameWrites>()));
        ui = &world.addService(std::make_unique<UISystem>());
        calls = &make<CallLog>("Receiver");
    }

    SceneObject& canvas(const std::string& name, int sortOrder = 0) {
        SceneObject& o = make(name);
        o.addComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }
    // An element centred at `centre` (screen pixels, the parent being the whole screen).
    SceneObject& element(const std::string& name, SceneObject& parent, Vec2 centre,
                         Vec2 size = {100, 100}) {
        SceneObject& o = make(name, &parent);
        auto& r = o.addComponent<UIRect>();
        r.anchorMin = r.anchorMax = Vec2(0);
        r.anchoredPosition = centre;
        r.sizeDelta = size;
        return o;
    }
    // A button with an image whose click calls CallLog.TakeString(name).
    Button& button(const std::string& name, SceneObject& parent, Vec2 centre,
                   Vec2 size = {100, 100}) {
        SceneObject& o = element(name, parent, centre, size);
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick.push_back(callTo("TakeString", name));
        return b;
    }
    UICall callTo(const std::string& method, const std::string& text = "") {
        UICall c;
        c.target = &calls->object();
        c.method = method;
        if (!text.empty()) {
            c.argument = CallArgument::String;
            c.stringValue = text;
        }
        return c;
    }

    void frameWith(std::function<void(Input&)> write) {
        writes->queued.push_back(std::move(write));
        step();
    }
    void press(Vec2 at, int finger = 0) {
        frameWith([=](Input& in) { in.touchDown(finger, at); });
    }
    void moveTo(Vec2 at, int finger = 0) {
        frameWith([=](Input& in) { in.touchMove(finger, at); });
    }
    void lift(int finger = 0) {
        frameWith([=](Input& in) { in.touchUp(finger); });
    }
    void tap(Vec2 at) {
        press(at);
        lift();
    }

    Input* input = nullptr;
    FrameWrites* writes = nullptr;
    UISystem* ui = nullptr;
    CallLog* calls = nullptr;
};

}  // namespace iw::test
