// The tour a page owns through its TourHost, over a window with controls outside the page (as the app's
// bottom bar and school button are): the page going away ends it, the shade holds every click and key
// outside the highlighted control, and Esc closes it.

#include "recording_speech_engine.h"
#include "screen_harness.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/tour_host.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QList<TourStep> steps{
    {u"primo"_s, u"primoAnchor"_s, TourTarget::CardSide::Below, u"1️⃣ Primo"_s, u"Il primo controllo."_s,
     u"Qui trovi il primo controllo."_s},
    {u"secondo"_s, u"secondoAnchor"_s, TourTarget::CardSide::Above, u"2️⃣ Secondo"_s,
     u"Il secondo controllo."_s, u"Qui trovi il secondo."_s},
};

// A page with a field and two controls the tour points at.
class TourPage : public QWidget {
    Q_OBJECT

public:
    TourHost* tour = new TourHost(this);
    QLineEdit* field = new QLineEdit(this);
    QPushButton* first = new QPushButton(u"Primo"_s, this);
    QPushButton* other = new QPushButton(u"Altro"_s, this);
    QPushButton* second = new QPushButton(u"Secondo"_s, this);
    int finished = 0;
    int cancelled = 0;

    TourPage() {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(first);
        column->addStretch(1);
        column->addWidget(other);
        column->addStretch(1);
        column->addWidget(second);
        tour->attach(u"primoAnchor"_s, first);
        tour->attach(u"secondoAnchor"_s, second);
    }

    void start() {
        TutorialOptions options;
        options.onFinish = [this] { ++finished; };
        options.onCancel = [this] { ++cancelled; };
        tour->start(steps, std::move(options));
    }
};

// A window as the app's: the page above, a bar with a button below it, outside the page.
struct Desk {
    QWidget window;
    TourPage* page = new TourPage;
    QPushButton* barButton = new QPushButton(u"Impostazioni"_s);

    Desk() {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page, 1);
        column->addWidget(barButton);
        window.resize(420, 760);
        window.show();
        window.activateWindow();
    }

    TourOverlay* overlay() const { return testsupport::tourOverlay(page); }
    bool on(int index) const {
        return overlay() && overlay()->isFocused() && overlay()->currentIndex() == index;
    }
    // A click where a person would click: through the window, onto whatever stands there.
    void clickAt(QWidget* widget, QPoint at = {}) {
        const QPoint local = at.isNull() ? widget->rect().center() : at;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, local));
    }
};

} // namespace

class TourHostTest : public QObject {
    Q_OBJECT

    std::shared_ptr<RecordingSpeechEngine> m_engine;

private Q_SLOTS:
    void init() {
        m_engine = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(m_engine);
    }

    // However the page leaves the screen mid-tour, the tour ends with it: no overlay left over the
    // window, the speech silenced, and neither finish nor cancel reported to a page that is gone.
    void tourEndsWhenItsPageGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("popped") << u"popped"_s;
        QTest::newRow("covered by a pushed page") << u"covered"_s;
        QTest::newRow("deleted") << u"deleted"_s;
    }
    void tourEndsWhenItsPageGoes() {
        QFETCH(QString, how);
        testsupport::ScreenHarness desk(std::shared_ptr<supabase::SupabaseClient>{});
        QPointer<TourPage> page =
            desk.show<TourPage>([](const ScreenContext&) -> QWidget* { return new TourPage; });
        int reported = 0;
        TutorialOptions options;
        options.onFinish = [&reported] { ++reported; };
        options.onCancel = [&reported] { ++reported; };
        page->tour->start(steps, std::move(options));
        QVERIFY(page);
        QWidget* window = desk.window();
        QTRY_VERIFY(testsupport::tourOverlay(page) && testsupport::tourOverlay(page)->isFocused());
        QTRY_COMPARE(m_engine->spoken().size(), 1);
        QPointer<TutorialSession> session = testsupport::tourSession(page);
        QVERIFY(session && !session->isStopped());

        if (how == u"popped"_s) {
            desk.router().pop();
        } else if (how == u"covered"_s) {
            (void)desk.router().pushPage([]() -> QWidget* { return new QWidget; });
            QTRY_VERIFY(page && !page->isVisible());
        } else {
            delete page.data();
        }
        QTRY_VERIFY(window->findChildren<TourOverlay*>().isEmpty());
        QVERIFY(!session || session->isStopped());
        QCOMPARE(m_engine->calls.last(), u"stop"_s);
        QTest::qWait(400);
        QCOMPARE(m_engine->spoken().size(), 1);
        QCOMPARE(reported, 0);
    }

    void shadeCoversTheWholeWindowAndHoldsEveryClickButOnTheTarget() {
        Desk desk;
        int barClicks = 0, otherClicks = 0, firstClicks = 0;
        connect(desk.barButton, &QPushButton::clicked, [&] { ++barClicks; });
        connect(desk.page->other, &QPushButton::clicked, [&] { ++otherClicks; });
        connect(desk.page->first, &QPushButton::clicked, [&] { ++firstClicks; });
        desk.page->start();
        QTRY_VERIFY(desk.on(0));
        QCOMPARE(desk.overlay()->parentWidget(), &desk.window);
        QCOMPARE(desk.overlay()->geometry(), desk.window.rect());

        // The bar outside the page and a control of the page beside the target: nothing happens.
        desk.clickAt(desk.barButton);
        desk.clickAt(desk.page->other);
        desk.clickAt(desk.page->field);
        QCOMPARE(barClicks + otherClicks, 0);
        QVERIFY(!desk.page->field->hasFocus());
        QVERIFY(desk.on(0));
        QCOMPARE(desk.page->cancelled + desk.page->finished, 0);

        // A tap on the highlighted control belongs to the tour: it moves on.
        QTRY_COMPARE(desk.overlay()->highlightRect(),
                     QRect(desk.page->first->mapTo(&desk.window, QPoint()), desk.page->first->size())
                         .adjusted(-12, -12, 12, 12));
        desk.clickAt(desk.page->first);
        QTRY_VERIFY(desk.on(1));
        QCOMPARE(firstClicks, 0);
        QCOMPARE(desk.barButton->window(), desk.overlay()->window());
    }

    // The keyboard stays on the card's two buttons while the tour runs and goes back where it was after.
    void keyboardStaysOnTheCardAndEscCloses() {
        Desk desk;
        int escapes = 0;
        auto* closePage = new QShortcut(QKeySequence(Qt::Key_Escape), &desk.window);
        connect(closePage, &QShortcut::activated, [&escapes] { ++escapes; });
        desk.page->field->setFocus();
        QTRY_VERIFY(desk.page->field->hasFocus());
        desk.page->start();
        QTRY_VERIFY(desk.on(0));

        auto* next = desk.overlay()->findChild<QPushButton*>(u"tourNextButton"_s);
        auto* close = desk.overlay()->findChild<QPushButton*>(u"tourCloseButton"_s);
        QTRY_COMPARE(QApplication::focusWidget(), next);
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{u"tourCloseButton"_s, u"tourNextButton"_s, u"tourCloseButton"_s,
                                       u"tourNextButton"_s}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), close);
        QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
        QVERIFY(desk.page->field->text().isEmpty());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(desk.page->cancelled, 1);
        QCOMPARE(escapes, 0);
        QVERIFY(testsupport::tourSession(desk.page)->isStopped());
        QCOMPARE(m_engine->calls.last(), u"stop"_s);
        QTRY_VERIFY(desk.window.findChildren<TourOverlay*>().isEmpty());
        QCOMPARE(QApplication::focusWidget(), desk.page->field);
        QCOMPARE(desk.page->finished, 0);

        // With the tour gone, Esc is the window's again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(escapes, 1);
    }

    // The card's buttons sit inside its frame, whatever the window's width, and the card never covers them
    // nor the target.
    void buttonsStayInsideTheCard_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 360;
        QTest::newRow("wide") << 1280;
    }
    void buttonsStayInsideTheCard() {
        QFETCH(int, width);
        Desk desk;
        desk.window.resize(width, 760);
        desk.page->start();
        QTRY_VERIFY(desk.on(0));
        for (int step = 0; step < 2; ++step) {
            QTRY_VERIFY(desk.on(step));
            auto* card = qobject_cast<TourStepCard*>(desk.overlay()->card());
            QVERIFY(card);
            const QRect frame(card->mapTo(&desk.window, card->frame().topLeft()), card->frame().size());
            for (const char* name : {"tourNextButton", "tourCloseButton"}) {
                auto* button = desk.overlay()->findChild<QPushButton*>(QString::fromLatin1(name));
                QVERIFY(button && button->isVisible());
                const QRect box(button->mapTo(&desk.window, QPoint()), button->size());
                QVERIFY2(frame.contains(box), name);
                // Nothing of the card's own text lies under the buttons.
                const QRect text(card->textLabel()->mapTo(&desk.window, QPoint()), card->textLabel()->size());
                QVERIFY(!text.intersects(box));
            }
            // 20 free between the card and the highlight around its target, on whichever side it stands.
            QWidget* target = step == 0 ? desk.page->first : desk.page->second;
            const QRect hole =
                QRect(target->mapTo(&desk.window, QPoint()), target->size()).adjusted(-12, -12, 12, 12);
            const QRect cardBox(card->mapTo(&desk.window, QPoint()), card->size());
            QVERIFY(cardBox.top() - hole.bottom() - 1 >= 20 || hole.top() - cardBox.bottom() - 1 >= 20);
            QTest::mouseClick(desk.overlay()->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        }
        QTRY_COMPARE(desk.page->finished, 1);
    }
};

PIMBROOK_TEST_CLASS(TourHostTest)
#include "test_tour_host.moc"
