/*
 * Keeps three parallel lists, one entry per tracked object: the object, its in-range icon and its
 * border icon. RadarObject registers itself on start and leaves on disable, while RadarTagTracker
 * adds RadarObject to tagged objects as they appear. Each late update moves the radar over the
 * player and then picks one icon of each pair to show.
 */
#include "game/hud/radar.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/session/level_manager.h"

#include <algorithm>

void Radar::describe(iw::TypeBuilder& t) {
    t.field("switchDistance", &Radar::switchDistance).field("playerTarget", &Radar::playerTarget);
}

Radar* Radar::Instance() {
    // Searches the scene again whenever the cached reference is empty, and returns null when there
    // is no current world or no radar in it.
    if (!_instance && iw::World::hasCurrent())
        _instance = iw::World::current().scene().findFirst<Radar>();
    return _instance.get();
}

void Radar::onCreate() {
    radarObjects.clear();
    borderObjects.clear();
}

void Radar::CreateObject(RadarObject& obj) {
    // Refused before any list is touched, so the three lists stay equal in length.
    if (!obj.radarPrefab) {
        log().error(iw::str("RadarObject on ", obj.object().name, " has no icon template"));
        return;
    }
    iw::Vec3 at = obj.transform().position();
    iw::Quat none = iw::identity();
    trackObjects.emplace_back(&obj);
    iw::SceneObject& inRange = scene().instantiate(*obj.radarPrefab, at, none);
    // The in-range icon is a child at offset zero, so it follows the object without further work.
    // The border icon below gets no parent, because place() positions it around the player.
    inRange.setParent(&obj.object(), false);
    inRange.transform().setLocalPosition(iw::Vec3(0));
    obj.onRadar = &inRange;
    radarObjects.emplace_back(&inRange);
    iw::SceneObject& border = scene().instantiate(*obj.radarPrefab, at, none);
    obj.onBorder = &border;
    borderObjects.emplace_back(&border);
}

void Radar::RemoveObject(RadarObject& obj) {
    auto it = std::find(trackObjects.begin(), trackObjects.end(), iw::Ref<RadarObject>(&obj));
    if (it == trackObjects.end()) return;
    // Entry i of the three lists belongs to one tracked object, so all three lose entry i.
    auto i = it - trackObjects.begin();
    trackObjects.erase(it);
    if (i < std::ssize(radarObjects)) radarObjects.erase(radarObjects.begin() + i);
    if (i < std::ssize(borderObjects)) borderObjects.erase(borderObjects.begin() + i);
    // The border icon is not a child of the object and would outlive it if it were not destroyed
    // here.
    if (obj.onRadar) iw::destroy(*obj.onRadar);
    if (obj.onBorder) iw::destroy(*obj.onBorder);
    obj.onRadar = nullptr;
    obj.onBorder = nullptr;
}

iw::SceneObject* Radar::player() const {
    LevelManager* flow = LevelManager::instance.get();
    return flow ? flow->PlayerMain.get() : nullptr;
}

// Runs in the late update so that the player's movement made in onUpdate is already included. With
// no active player the radar and its icons stay as they were.
void Radar::onLateUpdate() {
    iw::SceneObject* p = player();
    if (!p || !p->activeInHierarchy()) return;
    const iw::Transform& pt = p->transform();
    iw::Vec3 centre = pt.position();
    transform().setPosition(centre + iw::Vec3(0, kHeight, 0));
    iw::Vec3 heading = pt.forward();
    heading.y = 0;
    // A player looking straight up or down keeps the radar's last heading.
    if (glm::length(heading) > 1e-5f) transform().setRotation(iw::lookRotation(heading));
    for (size_t i = 0; i < radarObjects.size() && i < borderObjects.size(); ++i) place(i, centre);
}

void Radar::place(size_t i, iw::Vec3 centre) {
    iw::SceneObject* inRange = radarObjects[i].get();
    iw::SceneObject* border = borderObjects[i].get();
    if (!inRange || !border) return;
    // The in-range icon serves as the object's position even while it is inactive, since it is
    // still a child of the object.
    iw::Vec3 at = inRange->transform().position();
    bool far = glm::distance(at, centre) > switchDistance;
    border->setActive(far);
    inRange->setActive(!far);
    // The border circle lies 2 units inside the switch distance: with 30, an object 50 units away
    // gets its icon 28 units from the player, in the same direction.
    if (far)
        border->transform().setPosition(centre + iw::normalizeSafe(at - centre) * (switchDistance - 2));
}

void RadarObject::describe(iw::TypeBuilder& t) {
    t.field("radarPrefab", &RadarObject::radarPrefab)
        .field("onRadar", &RadarObject::onRadar)
        .field("onBorder", &RadarObject::onBorder);
}

void RadarObject::onStart() {
    if (Radar* radar = Radar::Instance()) radar->CreateObject(*this);
}

void RadarObject::onDisable() {
    if (Radar* radar = Radar::Instance()) radar->RemoveObject(*this);
}

void RadarTagTracker::describe(iw::TypeBuilder& t) {
    t.field("tag", &RadarTagTracker::tag)
        .field("icon", &RadarTagTracker::icon)
        .field("interval", &RadarTagTracker::interval)
        .method("Track", &RadarTagTracker::Track);
}

void RadarTagTracker::onStart() {
    Track();
    // An interval of 0 or less leaves just the one check made above.
    if (interval > 0) invokeRepeating("Track", interval, interval);
}

void RadarTagTracker::Track() {
    if (!icon) return;
    for (iw::SceneObject* o : scene().findAllWithTag(tag)) {
        // The RadarObject test keeps repeated checks from tracking an object twice.
        if (!o->activeInHierarchy() || o->getComponent<RadarObject>()) continue;
        // The template must be in place before RadarObject::onStart runs, because CreateObject
        // rejects an object without one.
        o->addComponent<RadarObject>().radarPrefab = icon;
    }
}

void RadarView::describe(iw::TypeBuilder& t) { t.field("iconLayer", &RadarView::iconLayer); }

void RadarView::onStart() {
    // The layer number becomes a mask bit: layer 12 gives 1 << 12 = 4096.
    int bit = 1 << iconLayer;
    if (auto* own = object().getComponent<iw::Camera>()) own->cullingMask = bit;
    // If the main camera is itself a radar view it is left alone, as it would otherwise lose the
    // one layer it draws.
    if (iw::Camera* main = iw::Camera::main(world()); main && main->object().getComponent<RadarView>() == nullptr)
        main->cullingMask &= ~bit;
}
