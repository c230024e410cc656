/*
 * Reads the balance on each update and rewrites the label only when needed.
 */
#include "game/menus/coin_balance.h"

#include "engine/ui/text.h"
#include "game/session/preferences.h"

void CoinBalance::describe(iw::TypeBuilder& t) {
    t.field("label", &CoinBalance::label).field("prefix", &CoinBalance::prefix);
}

void CoinBalance::onUpdate() {
    int coins = Preferences::Instance().Coins();
    // The once flag forces the first write, whatever value shown starts with.
    if (!label || (once && coins == shown)) return;
    label->text = prefix + std::to_string(coins);
    shown = coins;
    once = true;
}
