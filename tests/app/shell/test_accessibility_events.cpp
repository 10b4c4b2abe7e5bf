// A screen reader asks for the accessible object of what every event names, at once, and later walks
// the tree again by the ids and the child counts it learnt before. Here an update handler and a walk
// after every step do the same while the app switches tabs, pushes and pops pages and closes sheets.
// Two things crash a real reader: an accessible object that outlives its widget, and a child asked for
// by an index that was valid a moment ago (a page switch hides a scroll area's bars).

#include "../auth/auth_fixture.h"
#include "../routes/app_router_fixture.h"
#include "screens/settings/settings_screen.h"
#include "screens/shared/shell/main_shell.h"
#include "services/demo/demo_mode.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/list_tile.h"
#include "widgets/scroll_area_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// What a screen reader's presence does: the platform's accessibility turns on, and widgets start to
// report their changes.
void setAccessibilityActive(bool active) {
    if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(active);
    QAccessible::setActive(active);
}

// What the reader was told: every accessible id it saw, with the object it stood for.
struct Seen {
    QPointer<QObject> object;
    QString what;
};
QHash<QAccessible::Id, Seen>* seenIds = nullptr;
int eventCount = 0;

void note(QAccessibleInterface* iface) {
    if (!iface || !iface->isValid() || !seenIds) return;
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    if (seenIds->contains(id)) return;
    QObject* object = iface->object();
    seenIds->insert(id, {object, object ? QString::fromLatin1(object->metaObject()->className()) + u'#' +
                                              object->objectName()
                                        : QString()});
}

// Reads the object and its neighbourhood, as a reader refreshing what it presents.
void read(QAccessibleInterface* iface, int depth) {
    if (!iface || !iface->isValid()) return;
    note(iface);
    iface->text(QAccessible::Name);
    iface->role();
    iface->state();
    if (depth <= 0) return;
    for (int i = 0; i < iface->childCount(); ++i)
        read(iface->child(i), depth - 1);
}

void readLikeAScreenReader(QAccessibleEvent* event) {
    ++eventCount;
    QAccessibleInterface* iface = event->accessibleInterface();
    read(iface, 1);
    for (QAccessibleInterface* up = iface ? iface->parent() : nullptr; up; up = up->parent())
        note(up);
}

} // namespace

class AccessibilityEventsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QHash<QAccessible::Id, Seen> m_seen;
    QHash<QAccessible::Id, int> m_childCounts; // as the reader last learnt them

    void walk(QAccessibleInterface* iface, int depth) {
        if (!iface || !iface->isValid() || depth > 80) return;
        note(iface);
        const int count = iface->childCount();
        m_childCounts.insert(QAccessible::uniqueId(iface), count);
        for (int i = 0; i < count; ++i)
            walk(iface->child(i), depth + 1);
    }

    // Lets deferred deletions run, then asks again by every id and child index the reader holds: an id
    // whose widget is gone must be gone too, and an index past the current count must give nothing.
    // Then walks the whole tree afresh.
    QStringList problemsAfter(const char* step, QWidget* window) {
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        QStringList problems;
        for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it) {
            QAccessibleInterface* iface = QAccessible::accessibleInterface(it.key());
            if (!iface) continue;
            if (it->object.isNull()) {
                if (!it->what.isEmpty())
                    problems.append(QString::fromLatin1(step) + u": outlived "_s + it->what);
                continue;
            }
            const int now = iface->childCount();
            for (int i = now; i < m_childCounts.value(it.key(), now); ++i)
                if (iface->child(i))
                    problems.append(QString::fromLatin1(step) +
                                    u": child %1 of %2 past its %3 children"_s.arg(i).arg(it->what).arg(now));
        }
        walk(QAccessible::queryAccessibleInterface(window), 0);
        return problems;
    }

    static QAbstractButton* button(QWidget* root, const QString& name) {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->objectName() == name || b->accessibleName() == name)) return b;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        seenIds = &m_seen;
        installScrollAreaAccessible();
        QAccessible::installUpdateHandler(&readLikeAScreenReader);
        setAccessibilityActive(true);
        QVERIFY(QAccessible::isActive());
    }
    void cleanupTestCase() {
        setAccessibilityActive(false);
        QAccessible::installUpdateHandler(nullptr);
        seenIds = nullptr;
    }
    void init() {
        authtest::resetPreferences(m_dir);
        m_seen.clear();
        m_childCounts.clear();
        eventCount = 0;
    }

    // From the login page (its help dialog closed, the registration pushed and popped) into a demo
    // parent's shell: tabs back and forth, a page pushed and popped, the school sheet and the
    // notification sheet opened and closed.
    void readerSurvivesNavigation() {
        AppRouterFixture f;
        QStringList problems;
        f.router->go(u"/login"_s);
        QTRY_VERIFY(AppUI::topmostOverlay(f.view.get()));
        QTest::mouseClick(button(AppUI::topmostOverlay(f.view.get()), u"acknowledgeHelpButton"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(f.view.get()));
        problems += problemsAfter("help dialog closed", f.view.get());

        QTest::mouseClick(button(f.view.get(), u"registerLinkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(f.router->location(), u"/register"_s);
        problems += problemsAfter("registration pushed", f.view.get());
        f.router->pop();
        QTRY_COMPARE(f.router->location(), u"/login"_s);
        problems += problemsAfter("registration popped", f.view.get());

        QTest::mouseClick(button(f.view.get(), u"demoParentButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.router->location(), u"/parent"_s, 8000);
        problems += problemsAfter("demo parent home", f.view.get());
        auto* shell = qobject_cast<MainShell*>(f.router->currentShell()->parent());
        QVERIFY(shell);

        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(shell->settingsTab(), Qt::LeftButton);
            QTRY_VERIFY(qobject_cast<SettingsScreen*>(f.router->currentPage()));
            problems += problemsAfter("settings tab", f.view.get());
            QTest::mouseClick(shell->homeTab(), Qt::LeftButton);
            QTRY_COMPARE(f.router->location(), u"/parent"_s);
            problems += problemsAfter("home tab", f.view.get());
        }

        auto pushed = f.router->push(u"/parent/calendar"_s);
        Q_UNUSED(pushed)
        QTRY_COMPARE(f.router->location(), u"/parent/calendar"_s);
        problems += problemsAfter("calendar pushed", f.view.get());
        f.router->pop();
        QTRY_COMPARE(f.router->location(), u"/parent"_s);
        problems += problemsAfter("calendar popped", f.view.get());

        QTest::mouseClick(shell->logoButton(), Qt::LeftButton, {}, shell->logoButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(AppUI::topmostOverlay(f.view.get()), 3000);
        QTest::mouseClick(button(AppUI::topmostOverlay(f.view.get()), u"schoolInfoClose"_s), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(f.view.get()));
        problems += problemsAfter("school sheet closed", f.view.get());

        QTest::mouseClick(shell->settingsTab(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SettingsScreen*>(f.router->currentPage()));
        auto* settings = qobject_cast<SettingsScreen*>(f.router->currentPage());
        QTRY_VERIFY(settings->tile(u"Notifiche"_s));
        QTest::mouseClick(settings->tile(u"Notifiche"_s), Qt::LeftButton);
        QTRY_VERIFY(AppUI::topmostOverlay(f.view.get()));
        QTest::mouseClick(AppUI::topmostOverlay(f.view.get())->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!AppUI::topmostOverlay(f.view.get()));
        problems += problemsAfter("notification sheet closed", f.view.get());
        QTest::mouseClick(shell->homeTab(), Qt::LeftButton);
        problems += problemsAfter("home tab again", f.view.get());

        QVERIFY2(eventCount > 100, qPrintable(QString::number(eventCount) + u" events, ids "_s +
                                              QString::number(m_seen.size())));
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n  "_s + problems.join(u"\n  "_s)));
    }
};

PIMBROOK_TEST_CLASS(AccessibilityEventsTest)
#include "test_accessibility_events.moc"
