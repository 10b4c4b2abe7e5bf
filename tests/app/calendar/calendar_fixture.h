#pragma once

// The calendar pages over the in-process server's "Girasoli" school, signed in as Anna's parent, with a
// router whose only page is a blank root (the pages' back arrow pops it).

#include "router/router.h"
#include "server_test.h"
#include "widgets/screen_context.h"

#include <QLabel>
#include <QWidget>
#include <memory>

namespace calendartest {

using namespace Qt::StringLiterals;

class CalendarServerTest : public testsupport::ServerTest {
protected:
    std::unique_ptr<Router> m_router;

    void openSession(bool signedIn = true) {
        newClient();
        m_router = std::make_unique<Router>(
            RouteTable{GoRoute{u"/"_s, [](const RouteState&) -> QWidget* { return new QWidget; }}}, u"/"_s);
        if (signedIn) signInAs(m_school->parent);
    }
    void closeSession() {
        m_router.reset();
        dropClient();
    }
    ScreenContext context() { return {*m_container, *m_router}; }
};

// The texts of the labels called `name` under `root`, in the order they were made.
inline QStringList labelTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const auto* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

} // namespace calendartest
