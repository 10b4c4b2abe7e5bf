#pragma once

// The buttons on a role's home header, in this order: "Tutorial" (when the page has a tour), "Feedback"
// (when asked for) and "Esci", which signs out from the page.

#include "widgets/screen_context.h"

#include <functional>

class CollapsingHeader;
class QWidget;

struct HomeHeaderActions {
    std::function<void()> tutorial; // none: no "Tutorial" button
    bool feedback = false;
};

void addHomeHeaderActions(CollapsingHeader* header, QWidget* page, const ScreenContext& context,
                          HomeHeaderActions actions);
