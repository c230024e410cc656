#include "game/session/event_manager.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"

#include <algorithm>

EventManager* EventManager::Instance() {
    if (!_instance) {
        _instance = iw::World::current().scene().findFirst<EventManager>();
        if (!_instance) {
            iw::World::current().log().info("No EventManager In The Scene");
            return nullptr;
        }
    }
    if (!_instance->eventDictionary) _instance->eventDictionary.emplace();
    return _instance.get();
}

void EventManager::StartListening(const std::string& eventName, iw::Component& owner,
                                  const std::string& method) {
    // Listeners subscribe in code, so a method the owner does not expose is a programming error
    // that would otherwise surface only as an event nobody seems to hear.
    const iw::MethodInfo* m = owner.type().findMethod(method);
    IW_ASSERT(m && m->argument == iw::ArgKind::None,
              "an event listener subscribes a method its type exposes without an argument");
    EventManager* bus = Instance();
    if (!bus) return;
    (*bus->eventDictionary)[eventName].push_back({iw::Ref<iw::Component>(owner), method});
}

void EventManager::StopListening(const std::string& eventName, iw::Component& owner,
                                 const std::string& method) {
    EventManager* bus = Instance();
    if (!bus) return;
    auto it = bus->eventDictionary->find(eventName);
    if (it == bus->eventDictionary->end()) return;
    std::erase(it->second, Handler{iw::Ref<iw::Component>(owner), method});
}

void EventManager::TriggerEvent(const std::string& eventName) {
    EventManager* bus = Instance();
    if (!bus) return;
    auto it = bus->eventDictionary->find(eventName);
    if (it == bus->eventDictionary->end()) return;
    // A handler may subscribe or unsubscribe while the event runs: call a copy.
    std::vector<Handler> handlers = it->second;
    for (auto& h : handlers) {
        if (iw::Component* c = h.target.get()) c->call(h.method);
    }
}
