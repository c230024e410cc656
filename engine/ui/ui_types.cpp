/*
 * Puts ten UI component types, from Canvas to InputButton, into the caller's registry one by one;
 * nothing is collected automatically, so a further component needs its own add line here to be
 * registered by this call.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/ui_rect.h"

namespace iw {

void registerUiTypes(TypeRegistry& registry) {
    registry.add<Canvas>();
    registry.add<UIRect>();
    registry.add<CanvasGroup>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Slider>();
    registry.add<Joystick>();
    registry.add<TouchPad>();
    registry.add<InputButton>();
}

}  // namespace iw
