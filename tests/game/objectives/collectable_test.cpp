/*
 * Checks what picking up an item does to the collection objective above it, to the item itself and
 * to those listening for it. Items are made under an objective, nested below it or left with no
 * parent, then taken by calling PickUp() directly. Plain items are switched off and can be read
 * afterwards, while Killable ones are destroyed, so the tests follow those through a Ref and step
 * before looking.
 */
#include "game/objectives/collectable.h"
#include "tests/game/objectives/quest_fixture.h"

namespace iw {
namespace {

using QuestSystem::CollectionObjectives;

class Pickups : public test::QuestWorld {
protected:
    CollectionObjectives& gather(int needed) {
        auto& g = make<CollectionObjectives>("Gather");
        g.collectionAmount = needed;
        return g;
    }
    template <class T>
    T& item(SceneObject* parent, bool counts = true) {
        T& t = make<T>("Item", parent);
        // Set after the item is made, and some tests call PickUp() without a step in between, so
        // the flag has to be read at pick-up and not when the item wakes.
        t.isObjective = counts;
        return t;
    }
};

TEST_F(Pickups, EveryKindOfItemCountsOnceForTheObjectiveAboveIt) {
    auto& g = gather(5);
    std::vector<Collectable*> items = {&item<Collectable>(&g.object()), &item<Apple>(&g.object()),
                                       &item<Stone>(&g.object()), &item<CheckPoint>(&g.object())};
    SceneObject& nested = make("Cove", &g.object());
    // This item sits one level deeper, so the search for the objective has to go further up than
    // the direct parent.
    items.push_back(&item<Collectable>(&nested));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->objectiveScript.get(), &g) << i;
        // Checked before each pick-up, so the objective completes on the fifth item and no
        // earlier.
        EXPECT_FALSE(g.isComplete) << i;
        items[i]->PickUp();
        EXPECT_FALSE(items[i]->object().activeSelf()) << i;
    }
    EXPECT_EQ(g.currentAmount, 5);
    EXPECT_TRUE(g.isComplete);
}

TEST_F(Pickups, ItemsThatDoNotCountOnlyVanish) {
    auto& g = gather(2);
    auto& decoy = item<Collectable>(&g.object(), false);
    auto& wreck = item<Killable>(&g.object(), false);
    Ref<SceneObject> wreckObject(wreck.object());
    decoy.PickUp();
    wreck.PickUp();
    step();
    EXPECT_EQ(g.currentAmount, 0);
    EXPECT_FALSE(decoy.object().activeSelf());
    EXPECT_FALSE(wreckObject);
}

// The item does not remember being taken: two pick-ups of one apple make 2 of the 3 needed. The
// ammunition crate below behaves the other way.
TEST_F(Pickups, AnItemReactivatedAndTakenAgainCountsAgain) {
    auto& g = gather(3);
    auto& apple = item<Apple>(&g.object());
    apple.PickUp();
    apple.object().setActive(true);
    apple.PickUp();
    EXPECT_EQ(g.currentAmount, 2);
}

TEST_F(Pickups, AKillablePickUpCountsAndIsGone) {
    auto& g = gather(1);
    auto& barrel = item<Killable>(&g.object());
    Ref<SceneObject> handle(barrel.object());
    EXPECT_EQ(barrel.objectiveScript.get(), &g);
    barrel.PickUp();
    step();
    EXPECT_TRUE(g.isComplete);
    EXPECT_FALSE(handle);
}

TEST_F(Pickups, AnItemOutsideAnyObjectiveOnlyDisappears) {
    auto& stray = item<Collectable>(nullptr);
    auto& strayBarrel = item<Killable>(nullptr);
    Ref<SceneObject> barrel(strayBarrel.object());
    EXPECT_FALSE(stray.objectiveScript);
    stray.PickUp();
    strayBarrel.PickUp();
    step();
    EXPECT_FALSE(stray.object().activeSelf());
    EXPECT_FALSE(barrel);
    // One message for each stray item, the Collectable and the Killable.
    EXPECT_EQ(world.log().count("Pick-up Item has no collection objective above it"), 2);
}

class AmmoListener : public Component {
public:
    static constexpr const char* typeName = "AmmoListener";
    // StartListening() is given the handler as text, so the method must be registered under the
    // same "Heard"; a rename has to change both strings.
    static void describe(TypeBuilder& t) { t.method("Heard", &AmmoListener::Heard); }
    void onEnable() override { EventManager::StartListening("AmmoPick", *this, "Heard"); }
    void Heard() { ++heard; }
    int heard = 0;
};

TEST_F(Pickups, TheAmmunitionCrateAnnouncesItselfOnce) {
    auto& listener = make<AmmoListener>("Listener");
    auto& crate = make<AmmoPickUp>("Ammo");
    crate.PickUp();
    // Switching the crate back on must not rearm it, so the second pick-up stays unheard.
    crate.object().setActive(true);
    crate.PickUp();
    EXPECT_EQ(listener.heard, 1);
    EXPECT_TRUE(crate.picked());
}

TEST_F(Pickups, TheInventoryRecordIsFoundAndKeepsItsCounts) {
    SceneObject& o = make("Islander");
    o.setActive(false);
    auto& inventory = o.addComponent<Player>();
    inventory.appleCount = 3;
    o.setActive(true);
    // The record is available as soon as its object is switched on, before any step.
    EXPECT_EQ(Player::Instance(), &inventory);
    step();
    // The first step leaves a delayed call pending, which is over within 0.6 s; the count of 3 set
    // beforehand must survive it.
    EXPECT_TRUE(inventory.isInvoking("GetHammerAndHome"));
    playSeconds(0.6f);
    EXPECT_FALSE(inventory.isInvoking("GetHammerAndHome"));
    EXPECT_EQ(inventory.appleCount, 3);
    destroy(o);
    step();
    // Instance() must go back to null once the object is destroyed, or later callers would reach a
    // dead record.
    EXPECT_EQ(Player::Instance(), nullptr);
}

}  // namespace
}  // namespace iw
