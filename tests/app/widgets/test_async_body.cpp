// The page body over providers: its four states, retry from inside the error view, content kept while a
// refresh runs, one render per turn, and replies that come after the page has gone.

#include "settle.h"
#include "state/provider.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/school_ui_components.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The reply of a provider, handed out by the test: each computation waits for the next answer.
class Gate : public QObject {
    Q_OBJECT

public:
    void answer(QStringList rows) {
        m_rows = std::move(rows);
        m_failure.clear();
        open();
    }
    void fail(const QString& failure) {
        m_failure = failure;
        open();
    }
    int computations = 0;

    QCoro::Task<QStringList> next() {
        ++computations;
        if (!m_ready) co_await qCoro(this, &Gate::opened);
        m_ready = false;
        if (!m_failure.isEmpty()) throw std::runtime_error(m_failure.toStdString());
        co_return m_rows;
    }

Q_SIGNALS:
    void opened();

private:
    void open() {
        m_ready = true;
        Q_EMIT opened();
    }

    QStringList m_rows;
    QString m_failure;
    bool m_ready = false;
};

Gate* g_rows = nullptr;
Gate* g_more = nullptr;

const state::FutureProvider<QStringList> rowsProvider{
    "testRows", [](state::Ref&) -> QCoro::Task<QStringList> { return g_rows->next(); }};
const state::FutureProvider<QStringList> moreProvider{
    "testMoreRows", [](state::Ref&) -> QCoro::Task<QStringList> { return g_more->next(); }};

} // namespace

class AsyncBodyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<Gate> m_rows, m_more;
    int m_builds = 0;

    // A body whose view is one label with the rows, counting its builds.
    AsyncBody* body(AsyncBodyOptions options = {}) {
        return new AsyncBody(
            ScreenContext(*m_container), rowsProvider,
            [this](const QStringList& rows) -> QWidget* {
                ++m_builds;
                auto* label = new QLabel(rows.join(u','));
                label->setObjectName(u"rowsLabel"_s);
                return label;
            },
            std::move(options));
    }
    static QString shown(const AsyncBody* body) {
        const auto* label = qobject_cast<const QLabel*>(body->view());
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    void init() {
        m_rows = std::make_unique<Gate>();
        m_more = std::make_unique<Gate>();
        g_rows = m_rows.get();
        g_more = m_more.get();
        m_container = std::make_unique<state::ProviderContainer>();
        m_builds = 0;
    }
    void cleanup() {
        m_container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_rows = g_more = nullptr;
    }

    void loadingThenData() {
        std::unique_ptr<AsyncBody> page(body());
        QCOMPARE(page->state(), AsyncBody::State::loading);
        QCOMPARE(page->view()->objectName(), u"asyncLoadingView"_s);
        m_rows->answer({u"Anna"_s, u"Bruno"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(shown(page.get()), u"Anna,Bruno"_s);
        QVERIFY(!page->findChild<QWidget*>(u"asyncLoadingView"_s));
        QCOMPARE(m_builds, 1);
    }

    // The card's button reads the provider again; the card it sits in goes only after the click is over.
    void errorCardRetriesFromInsideItself() {
        std::unique_ptr<AsyncBody> page(
            body({.error = AsyncBody::errorCard(u"Errore nel recupero delle famiglie."_s)}));
        page->show();
        m_rows->fail(u"connection reset by peer"_s);
        QTRY_COMPARE(page->state(), AsyncBody::State::error);
        auto* card = qobject_cast<SchoolErrorWidget*>(page->view());
        QVERIFY(card);
        QCOMPARE(card->message(), u"Errore nel recupero delle famiglie."_s);

        const QPointer<SchoolErrorWidget> guard(card);
        QTest::mouseClick(card->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->state(), AsyncBody::State::loading);
        QCOMPARE(m_rows->computations, 2);
        QTRY_VERIFY(!guard);
        m_rows->answer({u"Famiglia Rossi"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(shown(page.get()), u"Famiglia Rossi"_s);
    }

    // The backend's own words never reach the page: the Italian sentence, after the page's lead-in.
    void errorTextGoesThroughTheErrorHandler_data() {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("usual lead-in") << u"Errore: "_s;
        QTest::newRow("the page's own") << u"Errore di caricamento: "_s;
    }
    void errorTextGoesThroughTheErrorHandler() {
        QFETCH(QString, prefix);
        std::unique_ptr<AsyncBody> page(body({.errorPrefix = prefix}));
        m_rows->fail(u"relation \"children\" does not exist"_s);
        QTRY_COMPARE(page->state(), AsyncBody::State::error);
        const QString expected = prefix + ErrorHandler::unexpectedErrorMessage();
        QCOMPARE(page->errorText(), expected);
        QCOMPARE(qobject_cast<QLabel*>(page->view())->text(), expected);
        QCOMPARE(page->view()->objectName(), u"asyncErrorView"_s);
        QCOMPARE(m_builds, 0);
    }

    void emptyListShowsTheEmptyView() {
        std::unique_ptr<AsyncBody> page(body({.empty = [] {
            auto* label = new QLabel(u"Nessun bambino trovato."_s);
            label->setObjectName(u"emptyLabel"_s);
            return label;
        }}));
        m_rows->answer({});
        QTRY_COMPARE(page->state(), AsyncBody::State::empty);
        QCOMPARE(page->view()->objectName(), u"emptyLabel"_s);
        QCOMPARE(m_builds, 0);
        m_rows->answer({u"Anna"_s}); // no computation waits for it yet: the next one takes it
        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(shown(page.get()), u"Anna"_s);
    }

    // A refresh keeps what is shown until its value arrives; a build may then keep its widget and update it.
    void refreshKeepsTheContent() {
        QList<QWidget*> handed;
        QPointer<QLabel> list;
        std::unique_ptr<AsyncBody> page(
            new AsyncBody(ScreenContext(*m_container), rowsProvider,
                          [&](const QStringList& rows, QWidget* shown) -> QWidget* {
                              ++m_builds;
                              handed.append(shown);
                              if (!shown) list = new QLabel;
                              list->setText(rows.join(u','));
                              return list;
                          }));
        m_rows->answer({u"Anna"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(page->view(), list.data());
        QCOMPARE(handed, QList<QWidget*>{nullptr});

        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(m_rows->computations, 2);
        testsupport::letNothingHappen();
        QCOMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(list->text(), u"Anna"_s);
        QCOMPARE(m_builds, 1);

        m_rows->answer({u"Anna"_s, u"Carlo"_s});
        QTRY_COMPARE(list->text(), u"Anna,Carlo"_s);
        QCOMPARE(m_builds, 2);
        QCOMPARE(handed.last(), list.data());
        QCOMPARE(page->view(), list.data());
        QVERIFY(list->isVisible() == page->isVisible());
    }

    // A refresh that brings the values already shown builds nothing: the view, its focus and its scroll
    // stay. A different value builds again.
    void equalValuesKeepTheView() {
        std::unique_ptr<AsyncBody> page(body());
        m_rows->answer({u"Anna"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        const QPointer<QWidget> first = page->view();
        for (int refresh = 2; refresh <= 3; ++refresh) {
            m_container->invalidate(rowsProvider);
            QTRY_COMPARE(m_rows->computations, refresh);
            m_rows->answer({u"Anna"_s});
            testsupport::letNothingHappen();
            QCOMPARE(m_builds, 1);
            QCOMPARE(page->view(), first.data());
        }
        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(m_rows->computations, 4);
        m_rows->answer({u"Bruno"_s});
        QTRY_COMPARE(shown(page.get()), u"Bruno"_s);
        QCOMPARE(m_builds, 2);
    }

    // A page that draws what it read beside the providers asks for a build with the same values: nothing
    // before the content is shown, then one build handed the view on screen, and no second one when a
    // refresh brings those values again.
    void rebuildWithTheValuesShown() {
        QList<QWidget*> handed;
        std::unique_ptr<AsyncBody> page(
            new AsyncBody(ScreenContext(*m_container), rowsProvider,
                          [&](const QStringList& rows, QWidget* shown) -> QWidget* {
                              handed.append(shown);
                              return shown ? shown : new QLabel(rows.join(u','));
                          }));
        page->rebuild();
        testsupport::letNothingHappen();
        QVERIFY(handed.isEmpty());
        m_rows->answer({u"Anna"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        QCOMPARE(handed.size(), 1);

        page->rebuild();
        QTRY_COMPARE(handed.size(), 2);
        QCOMPARE(handed.last(), page->view());
        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(m_rows->computations, 2);
        page->rebuild();
        QTRY_COMPARE(handed.size(), 3);
        m_rows->answer({u"Anna"_s});
        testsupport::letNothingHappen();
        QCOMPARE(handed.size(), 3);
        QCOMPARE(shown(page.get()), u"Anna"_s);
    }

    // Only a view the build made and that is still on screen is handed back: after an error the next
    // build starts afresh even with the same values, so an error or loading view never passes for data.
    void errorViewIsNeverHandedBack() {
        QList<QWidget*> handed;
        std::unique_ptr<AsyncBody> page(
            new AsyncBody(ScreenContext(*m_container), rowsProvider,
                          [&](const QStringList& rows, QWidget* shown) -> QWidget* {
                              handed.append(shown);
                              return shown ? shown : new QLabel(rows.join(u','));
                          }));
        m_rows->answer({u"Anna"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(m_rows->computations, 2);
        m_rows->fail(u"timeout"_s);
        QTRY_COMPARE(page->state(), AsyncBody::State::error);
        for (int refresh = 3; refresh <= 4; ++refresh) {
            m_container->invalidate(rowsProvider);
            QTRY_COMPARE(m_rows->computations, refresh);
            m_rows->answer({u"Anna"_s});
            QTRY_COMPARE(page->state(), AsyncBody::State::data);
            testsupport::letNothingHappen();
            QCOMPARE(shown(page.get()), u"Anna"_s);
        }
        QCOMPARE(handed, (QList<QWidget*>{nullptr, nullptr}));
    }

    // A failed reload replaces the content with the error, unless the body hosts a whole page.
    void failedReload_data() {
        QTest::addColumn<bool>("keepContent");
        QTest::newRow("list") << false;
        QTest::newRow("hosted page") << true;
    }
    void failedReload() {
        QFETCH(bool, keepContent);
        std::unique_ptr<AsyncBody> page(body({.keepContentOnError = keepContent}));
        m_rows->answer({u"Anna"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);
        const QPointer<QWidget> shown = page->view();
        m_container->invalidate(rowsProvider);
        QTRY_COMPARE(m_rows->computations, 2);
        m_rows->fail(u"timeout"_s);
        testsupport::letNothingHappen();
        QCOMPARE(page->state(), keepContent ? AsyncBody::State::data : AsyncBody::State::error);
        QCOMPARE(page->view() == shown.data(), keepContent);
    }

    // Two providers that settle in the same turn give one build with both new values, never one with a new
    // value beside a stale one.
    void oneRenderPerTurn() {
        QStringList seen;
        std::unique_ptr<AsyncBody> page(new AsyncBody(ScreenContext(*m_container),
                                                      watchAll(rowsProvider, moreProvider),
                                                      [&](const QStringList& rows, const QStringList& more) {
                                                          seen << rows.join(u',') + u'|' + more.join(u',');
                                                          return new QLabel;
                                                      }));
        m_rows->answer({u"a"_s});
        testsupport::letNothingHappen();
        QCOMPARE(page->state(), AsyncBody::State::loading); // one of two is not enough
        m_more->answer({u"x"_s});
        QTRY_COMPARE(page->state(), AsyncBody::State::data);

        m_container->invalidate(rowsProvider);
        m_container->invalidate(moreProvider);
        QTRY_VERIFY(m_rows->computations == 2 && m_more->computations == 2);
        m_rows->answer({u"b"_s});
        m_more->answer({u"y"_s});
        QTRY_COMPARE(seen.size(), 2);
        testsupport::letNothingHappen();
        QCOMPARE(seen, (QStringList{u"a|x"_s, u"b|y"_s}));
    }

    // The page closed while the provider was still reading: its reply builds nothing.
    void lateReplyAfterThePageClosed() {
        QPointer<AsyncBody> page = body();
        QCOMPARE(m_rows->computations, 1);
        delete page.data();
        m_rows->answer({u"Anna"_s});
        testsupport::letNothingHappen();
        QCOMPARE(m_builds, 0);

        // Closed with the next reply on its way: the container kept the first one, shown at once.
        page = body();
        const int built = m_builds;
        m_container->invalidate(rowsProvider);
        m_rows->answer({u"Bruno"_s});
        delete page.data();
        testsupport::letNothingHappen();
        QCOMPARE(m_builds, built);
    }

    // Nobody signed in (here: not even a backend client): a progress circle, whatever the list says.
    void waitsForTheProfile() {
        std::unique_ptr<AsyncBody> page(body({.waitForProfile = true}));
        m_rows->answer({u"Anna"_s});
        testsupport::letNothingHappen();
        QCOMPARE(page->state(), AsyncBody::State::loading);
        QCOMPARE(page->view()->objectName(), u"profileProgress"_s);
        QCOMPARE(m_builds, 0);
    }
};

PIMBROOK_TEST_CLASS(AsyncBodyTest)
#include "test_async_body.moc"
