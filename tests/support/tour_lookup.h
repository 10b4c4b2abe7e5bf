#pragma once

// A page's guided tour as a test finds it: its host (a child of the page), the host's latest session, and
// the overlay, which stands over the page's whole window rather than inside the page.

#include "widgets/tour_host.h"
#include "widgets/tour_overlay.h"
#include "widgets/tutorial_session.h"

#include <QWidget>

namespace testsupport {

inline TourHost* tourHost(const QWidget* page) {
    return page ? page->findChild<TourHost*>() : nullptr;
}

inline TutorialSession* tourSession(const QWidget* page) {
    TourHost* host = tourHost(page);
    return host ? host->session() : nullptr;
}

// The open overlay of a tour over `page`, if any (one closing, waiting for its deletion, does not count).
inline TourOverlay* tourOverlay(const QWidget* page) {
    if (!page) return nullptr;
    for (TourOverlay* overlay : page->window()->findChildren<TourOverlay*>())
        if (overlay->page() == page && overlay->isOpen()) return overlay;
    return nullptr;
}

} // namespace testsupport
