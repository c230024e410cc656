// The scene's named-event bus: components subscribe one of their methods (exposed by name) to
// an event name and are called, in subscription order, when the name is raised.
#pragma once

#include "engine/core/component.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class EventManager : public iw::Component {
public:
    static constexpr const char* typeName = "EventManager";
    static void describe(iw::TypeBuilder&) {}

    // A method of a live component; two are the same when they name one method of one component.
    struct Handler {
        iw::Ref<iw::Component> target;
        std::string method;
        bool operator==(const Handler& o) const { return target == o.target && method == o.method; }
    };

    // The scene's bus, found on first use; none (and a log line) when the scene has none.
    static EventManager* Instance();

    static void StartListening(const std::string& eventName, iw::Component& owner,
                               const std::string& method);
    static void StopListening(const std::string& eventName, iw::Component& owner,
                              const std::string& method);
    static void TriggerEvent(const std::string& eventName);

    std::optional<std::map<std::string, std::vector<Handler>>> eventDictionary;

private:
    static inline iw::Ref<EventManager> _instance;
};
