/*
 * Adds the home header's buttons in a fixed order and wires each one up. Every connection uses the
 * page as its context, so each ends when the page is destroyed.
 */
#include "screens/shared/shell/home_header_actions.h"

#include "router/router.h"
#include "screens/shared/feedback/feedback_screen.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/collapsing_header.h"
#include "widgets/sign_out_to_login.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

void addHomeHeaderActions(CollapsingHeader* header, QWidget* page, const ScreenContext& context,
                          HomeHeaderActions actions) {
    // The tutorial callback is moved into the connection, so actions no longer holds it
    // afterwards.
    if (actions.tutorial) {
        auto* tutorial = headerActionButton(MaterialIcons::help_outline, u"Tutorial"_s, header);
        tutorial->setObjectName(u"tutorialButton"_s);
        QObject::connect(tutorial, &QToolButton::clicked, page, std::move(actions.tutorial));
        header->addAction(tutorial);
    }
    // Opens the feedback screen over the page, with the container taken from the context captured
    // by value.
    if (actions.feedback) {
        auto* feedback = headerActionButton(MaterialIcons::star, u"Feedback"_s, header);
        feedback->setObjectName(u"feedbackButton"_s);
        QObject::connect(feedback, &QToolButton::clicked, page,
                         [page, context] { FeedbackScreen::open(page, context.container()); });
        header->addAction(feedback);
    }
    // "Esci" is added with no condition, so it is always there and always last.
    auto* exit = headerActionButton(MaterialIcons::logout, u"Esci"_s, header);
    exit->setObjectName(u"signOutButton"_s);
    QObject::connect(exit, &QToolButton::clicked, page, [page, context] {
        runDetached(page, signOutFromPage(page, context.container(), context.router()));
    });
    header->addAction(exit);
}
