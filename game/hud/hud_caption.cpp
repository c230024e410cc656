/*
 * Writes the stored text into the label each time the component is enabled.
 */
#include "game/hud/hud_caption.h"

#include "engine/ui/text.h"

void HudCaption::describe(iw::TypeBuilder& t) {
    t.field("label", &HudCaption::label).field("text", &HudCaption::text);
}

void HudCaption::onEnable() {
    if (label) label->text = text;
}
