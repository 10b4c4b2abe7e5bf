// Every page of the administrator, the educator and the parent, opened in the application itself against a
// server process on a school of 500 families and a year of data (seeded with the server's own `seed`
// command, see school_year.h, plus a year of chat): for each page the time from the push to its content,
// the CPU of the process meanwhile and the work it paid for (calls answered, window paints, page faults),
// and the memory once it is closed again; then the memory of each app after every page and back home,
// and the first window against an empty Qt window. A program to run by hand from a Release build, not a
// test.
//
// Usage: page_bench [--server PATH] [--data DIR] [--children 500] [--events 1000000] [--chats 50000]
//                   [--role admin|educator|parent|delegate] [--page NAME]... [--starts 7] [--load N]
//                   [--openings 1]
//   --data DIR   keep the seeded folder there and reuse it on the next run (seeding takes minutes)
//   --role       only that role's pages
//   --page NAME  only the pages of that name (repeatable), e.g. to profile one page
//   --starts N   start the app N times for the first-window figure (0: not measured)
//   --load N     a second process keeps N cores busy all along (the machine under load; 8 on eight cores)
//   --openings N each page is opened N times in a row and the median reported: steadier, but from the second
//                opening on a page finds the data it read kept by the app, so the median is of warm openings
//
// "Content": the page is on screen, none of its bodies is loading, every call it sent has its answer and
// the window has painted what the last answer brought; the time (and the CPU of the whole process, its
// pooled threads included) is that of the end of that paint. A page is pushed only once the previous one
// is closed and every call of the app has ended, so the answers that come while it is open are the ones it
// asked for. The sign-in is timed the same way, from the click on "ACCEDI" to the home page's content.
// The application runs on the platform the environment names (QT_QPA_PLATFORM; offscreen when unset).

#include "bench_reply.h"
#include "router/router.h"
#include "school_year.h"
#include "screens/parent/family_fees_sheet.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/auth_client.h"
#include "supabase/http_transport.h"
#include "supabase/supabase_client.h"
#include "theme/app_theme.h"
#include "tumbleweft_app.h"
#include "utils/local_time_zone.h"
#include "widgets/async_body.h"
#include "widgets/modal_overlay.h"
#include "widgets/scroll_area_accessible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using namespace benchschool;

namespace {

QTextStream out(stdout);

const QString kDelegateId = u"0d5e1e9a-7c2b-4f3e-9a41-6b8d2c0f1a00"_s;
const QString kDelegateEmail = u"delegata0@bench.it"_s;

// What the process has spent so far: CPU (its pooled threads included), window paints and page faults (a
// page of memory mapped afresh; on a shared machine each costs from a few to tens of microseconds).
struct Spent {
    double cpuMs = 0;
    long faults = 0;
    Spent operator-(const Spent& start) const { return {cpuMs - start.cpuMs, faults - start.faults}; }
};

Spent spentNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0,
            usage.ru_minflt + usage.ru_majflt};
}

// Resident memory of this process, in MB.
double residentMb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// ---- The first window, in a process of its own ----------------------------------------------------------

// Reports the first paint of anything in a window. Watched on the application: a window whose page
// covers it wholly gets no paint of its own until that page goes (the splash, seconds later).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done && window && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window) {
            done = true;
            // Once the whole window is painted (this is its first widget's paint), the parent's clock stops
            // at this line: what the app does after its first frame is not the first window's.
            QTimer::singleShot(0, qApp, [this] {
                out << clock.elapsed() << Qt::endl;
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }
    QWidget* window = nullptr;
    bool done = false;
    QElapsedTimer clock;
};

// Milliseconds from the process start to the first frame: of the application's window as main.cpp starts
// it, or of an empty window.
int firstWindow(bool application, int argc, char** argv) {
    FirstPaint painted;
    painted.clock.start();
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (application) {
        QApplication::setApplicationName(u"Pimbrook"_s);
        AppTheme::install(app);
        installScrollAreaAccessible();
        QCoro::waitFor(LocalStorageService::init());
        TumbleweftApp::Options options;
        options.environment = {{u"SUPABASE_URL"_s, u"http://127.0.0.1:9"_s},
                               {u"SUPABASE_ANON_KEY"_s, u"x"_s}};
        window = std::make_unique<TumbleweftApp>(options);
    } else {
        window = std::make_unique<QWidget>();
    }
    window->resize(1280, 800);
    painted.window = window.get();
    app.installEventFilter(&painted);
    window->show();
    app.exec();
    return 0;
}

template <typename Value> Value median(std::vector<Value> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The median of one field of several figures.
template <typename Figure, typename Field>
Field medianOf(const std::vector<Figure>& figures, Field Figure::*field) {
    std::vector<Field> values;
    for (const Figure& figure : figures)
        values.push_back(figure.*field);
    return median(std::move(values));
}

// Medians of starts of one kind: to the first frame, and to the end of the process (its teardown included).
struct StartTimes {
    double toFirstFrame = -1;
    double wholeProcess = -1;
};

StartTimes medianStart(const QString& mode, int starts) {
    std::vector<double> toFrame, whole;
    for (int i = 0; i < starts; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode});
        // From the process start (loading the libraries included) to the first frame, which the child
        // reports with a line.
        const bool painted = child.waitForReadyRead(60'000);
        toFrame.push_back(double(clock.elapsed()));
        if (!painted || !child.waitForFinished(60'000) || child.exitCode() != 0)
            throw std::runtime_error("a first-window run failed: " +
                                     child.readAllStandardError().toStdString());
        whole.push_back(double(clock.elapsed()));
    }
    return {median(toFrame), median(whole)};
}

// ---- The server ---------------------------------------------------------------------------------------

// The server, its request log read and dropped (a full pipe would stall it).
class ServerProcess {
public:
    void start(const QString& exe, const QString& data) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_process.readAllStandardError(); });
        m_process.start(exe,
                        {u"serve"_s, u"--data"_s, data, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, u"0"_s});
        if (!m_process.waitForReadyRead(120'000)) throw std::runtime_error("the server did not start");
        const auto match = QRegularExpression(u"http://127\\.0\\.0\\.1:(\\d+)"_s)
                               .match(QString::fromUtf8(m_process.readAllStandardOutput()));
        if (!match.hasMatch()) throw std::runtime_error("the server did not print its address");
        url = u"http://127.0.0.1:"_s + match.captured(1);
    }
    ~ServerProcess() {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }
    QString url;

private:
    QProcess m_process;
};

Reply call(QNetworkAccessManager& manager, const QString& url, const QByteArray& method,
           const QByteArray& key, const QByteArray& body = {}, const QByteArray& prefer = {}) {
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("apikey", key);
    request.setRawHeader("authorization", "Bearer " + key);
    request.setRawHeader("content-type", "application/json");
    if (!prefer.isEmpty()) request.setRawHeader("prefer", prefer);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// An account for the seeded profile with that e-mail, so the app can sign in as that person.
QString accountFor(QNetworkAccessManager& manager, const QString& url, const QByteArray& serviceKey,
                   const QString& email) {
    const Reply profile =
        call(manager, url + u"/rest/v1/profiles?select=id&email=eq."_s + email, "GET", serviceKey);
    expect(profile, 200, "profile look-up");
    const QString id =
        QJsonDocument::fromJson(profile.body).array().first().toObject().value(u"id"_s).toString();
    if (id.isEmpty()) throw std::runtime_error("no profile for " + email.toStdString());
    const QJsonObject account{
        {u"id"_s, id}, {u"email"_s, email}, {u"password"_s, u"bench-password"_s}, {u"email_confirm"_s, true}};
    const Reply made = call(manager, url + u"/auth/v1/admin/users"_s, "POST", serviceKey,
                            QJsonDocument(account).toJson(QJsonDocument::Compact));
    // Made on an earlier run of the same folder: the account is there already.
    if (made.status != 200 && made.status != 201 && made.status != 422)
        throw std::runtime_error("account for " + email.toStdString() + ": " + made.body.toStdString());
    return id;
}

// What the seeded school lacks for every role to sign in as the school's people do: the setup done (or
// the administrator lands on the onboarding instead of the home) and a delegate who may collect the
// first child.
void completeSchool(QNetworkAccessManager& manager, const QString& url, const QByteArray& serviceKey,
                    const QString& schoolId) {
    expect(call(manager, url + u"/rest/v1/school_tenants?id=eq."_s + schoolId, "PATCH", serviceKey,
                R"({"is_setup_completed":true})"),
           204, "school setup");
    const QJsonObject delegate{{u"id"_s, kDelegateId},           {u"school_id"_s, schoolId},
                               {u"first_name"_s, u"Delegata"_s}, {u"last_name"_s, u"Bianchi"_s},
                               {u"email"_s, kDelegateEmail},     {u"role"_s, u"DELEGATE"_s},
                               {u"is_approved"_s, true}};
    const Reply made =
        call(manager, url + u"/rest/v1/profiles"_s, "POST", serviceKey,
             QJsonDocument(delegate).toJson(QJsonDocument::Compact), "resolution=merge-duplicates");
    if (made.status != 200 && made.status != 201) expect(made, 201, "delegate profile");
    expect(call(manager, url + u"/rest/v1/children?id=eq.child-0000"_s, "PATCH", serviceKey,
                QJsonDocument(QJsonObject{{u"guardian_ids"_s, QJsonArray{kDelegateId}}})
                    .toJson(QJsonDocument::Compact)),
           204, "delegate of the first child");
}

// A year of the school's chats at its proportions: the school-wide chat, each class's chat and its
// parents' chat, and each family's chat with the educators.
void seedChats(const YearOfData& year, int messages, const QString& exe, const QString& data,
               const QString& folder) {
    SeedWriter seed(folder, exe, data);
    const int classes = 20;
    for (int i = 0; i < messages; ++i) {
        QString scope;
        QJsonValue target;
        QString sender = year.educatorIds.at(i % year.educators);
        switch (i % 10) {
        case 0:
            scope = u"GLOBAL"_s;
            break;
        case 1:
        case 2:
            scope = u"CLASS"_s;
            target = u"class-%1"_s.arg(i % classes);
            break;
        case 3:
        case 4:
            scope = u"CLASS_PARENTS"_s;
            target = u"class-%1"_s.arg(i % classes);
            break;
        default: {
            const int child = (i / 10) % year.children;
            scope = u"FAMILY"_s;
            target = year.childIds.at(child);
            if (i % 2 == 0 && !year.parentIds.isEmpty()) sender = year.parentIds.at(child);
        }
        }
        seed.add(u"chat_messages"_s, {{u"school_id"_s, year.schoolId},
                                      {u"sender_id"_s, sender},
                                      {u"content"_s, u"Messaggio %1: tutto bene oggi, a domani."_s.arg(i)},
                                      {u"scope"_s, scope},
                                      {u"target_id"_s, target}});
    }
    seed.flush();
}

// ---- One role's pages ---------------------------------------------------------------------------------

// Until a page's content: the time, the CPU, and the work the CPU paid for (calls answered, window
// paints, page faults), which is the same from one run to the next where the CPU time is not.
struct Content {
    double ms = -1;
    double cpuMs = -1;
    int answers = 0;
    int paints = 0;
    long faults = 0;
};

// Each figure's median over openings.
Content medianOf(const std::vector<Content>& openings) {
    return {medianOf(openings, &Content::ms), medianOf(openings, &Content::cpuMs),
            medianOf(openings, &Content::answers), medianOf(openings, &Content::paints),
            medianOf(openings, &Content::faults)};
}

struct PageFigure {
    QString page;
    Content content;
    double closedMb = 0;
};

struct RoleRun {
    QString role;
    double homeMb = 0;
    double afterAllMb = 0;
    QList<PageFigure> pages;
};

bool anyLoading(QWidget* page) {
    if (!page) return true;
    for (const AsyncBody* body : page->findChildren<AsyncBody*>())
        if (body->isVisibleTo(page) && body->state() == AsyncBody::State::loading) return true;
    return false;
}

double nowMs(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The app's calls, its busy turns and the window's paints, as the clock of one page sees them. A paint
// counts as showing content when it follows a change (the push, a call sent or answered, a long turn of
// work) or continues, within 50 ms, a paint that did: a caret blinking or an idle animation later shows
// nothing new.
class PageWatch : public QObject {
public:
    PageWatch(QWidget* window, const QElapsedTimer& clock, Spent start)
        : m_window(window)
        , m_clock(clock)
        , m_start(start)
        , m_answersBefore(supabase::HttpTransport::callsEnded()) {
        m_calls = calls();
        m_lastLook = now();
        qApp->installEventFilter(this);
    }
    ~PageWatch() override { qApp->removeEventFilter(this); }

    // Looks at the calls and at the time since the last look; returns whether anything changed. A look
    // that comes late while the process worked means a turn of the event loop did work (a page building
    // its rows in one go shows no call and no paint until it ends): a change that began at the last look.
    bool look() {
        const Content at = now();
        const Content before = std::exchange(m_lastLook, at);
        const bool busy = at.ms - before.ms >= kBusyGapMs && at.cpuMs - before.cpuMs >= kBusyCpuMs;
        const auto callsNow = calls();
        const bool called = callsNow != m_calls;
        m_calls = callsNow;
        if (busy)
            markChange(before.ms);
        else if (called)
            markChange();
        return busy || called;
    }
    bool callsInFlight() const {
        return supabase::HttpTransport::callsSent() != supabase::HttpTransport::callsEnded();
    }
    // When the last change was seen: the page is quiet once nothing changed for a while after it.
    double lastSeen() const { return m_seen.ms; }
    // The end of the last paint showing content, with what was spent until then; the moment the last
    // change was seen when that is later (no paint followed it, or a busy turn came after the paint).
    Content content() const { return m_content.ms >= m_seen.ms ? m_content : m_seen; }
    // A change seen now; paints from `since` on (now when not given) show what it brought.
    void markChange(double since = -1) {
        m_seen = now();
        m_followsFrom = since < 0 ? m_seen.ms : since;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_paintPending && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_paintPending = true;
            ++m_paints;
            const double start = nowMs(m_clock);
            // Noted once the window's paint is done, in the next turn of the event loop.
            QTimer::singleShot(0, this, [this, start] {
                m_paintPending = false;
                const bool follows = start >= m_followsFrom || start - m_content.ms <= 50;
                if (follows) m_content = now();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The settling loop looks every 5 ms; a look 20 ms late with 10 ms of CPU spent is a busy turn, not
    // the machine's load delaying a timer.
    static constexpr double kBusyGapMs = 20;
    static constexpr double kBusyCpuMs = 10;

    static std::pair<quint64, quint64> calls() {
        return {supabase::HttpTransport::callsSent(), supabase::HttpTransport::callsEnded()};
    }
    Content now() const {
        const Spent spent = spentNow() - m_start;
        return {nowMs(m_clock), spent.cpuMs, int(supabase::HttpTransport::callsEnded() - m_answersBefore),
                m_paints, spent.faults};
    }

    QWidget* m_window;
    const QElapsedTimer& m_clock;
    Spent m_start;
    quint64 m_answersBefore;
    std::pair<quint64, quint64> m_calls;
    Content m_lastLook;
    Content m_seen;
    Content m_content;
    double m_followsFrom = 0;
    int m_paints = 0;
    bool m_paintPending = false;
};

// Waits for the page shown to have its content (see the top of this file): `shown` gives the page or
// sheet timed once it is there, none before. What was spent since `clock`/`start` until the content's
// last paint.
QCoro::Task<Content> settle(Router& router, QWidget* window, const std::function<QWidget*()>& shown,
                            const QElapsedTimer& clock, Spent start) {
    PageWatch watch(window, clock, start);
    watch.markChange();
    for (;;) {
        QWidget* page = shown();
        const bool here = page != nullptr;
        if (!watch.look() && !here) watch.markChange();
        const double now = nowMs(clock);
        const Content content = watch.content();
        // Looking for a loading body walks the page's widgets, work the page's CPU would carry: only once
        // all else is quiet.
        if (here && !watch.callsInFlight() && now - std::max(watch.lastSeen(), content.ms) >= 300) {
            if (!anyLoading(page)) co_return content;
            watch.markChange();
        }
        if (now > 60'000) {
            qWarning() << "never settled at" << router.location() << "page" << page << "arrived:" << here
                       << "loading:" << anyLoading(page) << "calls in flight:" << watch.callsInFlight();
            if (page)
                for (const AsyncBody* body : page->findChildren<AsyncBody*>())
                    if (body->isVisibleTo(page) && body->state() == AsyncBody::State::loading)
                        qWarning() << "  loading body" << body << body->parentWidget();
            co_return Content{};
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
}

QCoro::Task<double> closedMemory() {
    // What the page left for deletion goes in the next turns of the event loop, and the application
    // returns freed memory, when it is much, once the navigation has been still for a second.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return residentMb();
}

struct Target {
    QString name;
    QString location;                               // pushed; empty: `open` is used
    std::function<void(const ScreenContext&)> open; // a page pushed by code, as a hub does
    // A sheet over the home, opened by the home's button of that name as a person does, and found by
    // `sheet` in the window once it is there.
    QString homeButton;
    std::function<QWidget*(QWidget* window)> sheet;
};

QCoro::Task<RoleRun> runRole(const QString& role, const QString& email, const QString& home,
                             const QList<Target>& targets, int openings, const ServerProcess& server,
                             const QString& anonKey) {
    RoleRun run{role};
    TumbleweftApp::Options options;
    options.environment = {{u"SUPABASE_URL"_s, server.url}, {u"SUPABASE_ANON_KEY"_s, anonKey}};
    auto app = std::make_unique<TumbleweftApp>(options);
    app->resize(1280, 800);
    app->show();
    Router& router = app->router();
    state::ProviderContainer& container = app->container();
    // The splash makes the client from the environment and ends any session it finds when nobody asked
    // to be remembered: sign in once it is gone, on the sign-in page as a person does.
    while (!container.read(supabaseClientProvider) || router.location().startsWith(u"/splash"_s))
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (router.location() != u"/login"_s) router.go(u"/login"_s);
    while (!router.currentPage() || !router.currentPage()->findChild<QPushButton*>(u"loginButton"_s))
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    QWidget* login = router.currentPage();
    // A first start shows how registration works over the sign-in page: a person reads it and closes it
    // before signing in (and is not shown it again).
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
    for (QPushButton* button : app->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == u"Ho preso visione"_s) button->click();
    login->findChild<QLineEdit*>(u"emailLineEdit"_s)->setText(email);
    login->findChild<QLineEdit*>(u"passwordLineEdit"_s)->setText(u"bench-password"_s);
    // Remembering would reach the desktop's credential store, which a bench machine may lack.
    login->findChild<QCheckBox*>(u"rememberMeCheckBox"_s)->setChecked(false);
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));

    QElapsedTimer clock;
    clock.start();
    Spent start = spentNow();
    login->findChild<QPushButton*>(u"loginButton"_s)->click();
    // The home itself: "/admin_onboarding" is not the administrator's home.
    const auto atHome = [&router, home]() -> QWidget* {
        return router.location().section(u'?', 0, 0) == home ? router.currentPage() : nullptr;
    };
    const Content signIn = co_await settle(router, app.get(), atHome, clock, start);
    run.homeMb = co_await closedMemory();
    run.pages.append({u"Accesso → home"_s, signIn, run.homeMb});
    out << "  " << role << " sign-in to home: " << signIn.ms << " ms, CPU " << signIn.cpuMs << " ms"
        << Qt::endl;

    for (const Target& target : targets) {
        QWidget* homePage = router.currentPage();
        QWidget* window = app.get();
        QAbstractButton* homeButton =
            target.homeButton.isEmpty() ? nullptr : homePage->findChild<QAbstractButton*>(target.homeButton);
        if (!target.homeButton.isEmpty() && !homeButton) {
            qWarning() << "no button" << target.homeButton << "on the home";
            continue;
        }
        std::vector<Content> seen;
        double closed = 0;
        for (int turn = 0; turn < openings; ++turn) {
            clock.restart();
            start = spentNow();
            if (homeButton) {
                homeButton->click();
            } else if (target.location.isEmpty()) {
                target.open(ScreenContext(container, router));
            } else {
                auto pushed = router.push(target.location);
                Q_UNUSED(pushed)
            }
            const auto opened = [&]() -> QWidget* {
                if (target.sheet) return target.sheet(window);
                QWidget* page = router.currentPage();
                return page != homePage ? page : nullptr;
            };
            const Content content = co_await settle(router, window, opened, clock, start);
            if (QWidget* sheet = target.sheet ? target.sheet(window) : nullptr)
                ModalOverlay::dismiss(sheet);
            else
                router.pop();
            const auto back = [&]() -> QWidget* {
                const bool sheetGone = !target.sheet || !target.sheet(window);
                return sheetGone && router.currentPage() == homePage ? homePage : nullptr;
            };
            co_await settle(router, window, back, clock, spentNow());
            closed = co_await closedMemory();
            seen.push_back(content);
        }
        const Content content = medianOf(seen);
        run.pages.append({target.name, content, closed});
        out << "  " << role << " " << target.name << ": " << content.ms << " ms, CPU " << content.cpuMs
            << " ms, " << closed << " MB after close" << Qt::endl;
    }
    run.afterAllMb = co_await closedMemory();
    app.reset();
    co_await closedMemory();
    co_return run;
}

// A chat room, opened by code as the chat list opens it.
Target chatRoom(const QString& name, ChatScope scope, const QString& target) {
    return {name, {}, [scope, target](const ScreenContext& context) {
                auto task = ChatRoomScreen::push(context, scope, target, u"Chat"_s, false);
                Q_UNUSED(task)
            }};
}

// A sheet the home opens by its button.
template <typename Sheet> Target sheetOfHome(const QString& name, const QString& button) {
    // Looked for in the topmost overlay only: a walk of the whole window at every look would weigh on the
    // CPU it measures.
    return {name, {}, {}, button, [](QWidget* window) -> QWidget* {
                ModalOverlay* overlay = ModalOverlay::topmost(window);
                return overlay ? overlay->findChild<Sheet*>() : nullptr;
            }};
}

// Pages pushed by their location.
QList<Target> pushed(const QList<std::pair<QString, QString>>& named) {
    QList<Target> pages;
    for (const auto& [name, location] : named)
        pages.append({name, location, {}});
    return pages;
}

QList<Target> adminPages() {
    return pushed({{u"Approvazioni"_s, u"/admin/approvals"_s},
                   {u"Educatori"_s, u"/admin/educators"_s},
                   {u"Presenze"_s, u"/admin/attendance"_s},
                   {u"Classi"_s, u"/admin/classes"_s},
                   {u"Classe"_s, u"/admin/classes/class-0"_s},
                   {u"Nuclei Familiari"_s, u"/admin/parents"_s},
                   {u"Alunni"_s, u"/admin/children"_s},
                   {u"Feedback"_s, u"/admin/feedbacks"_s},
                   {u"Comunicazioni"_s, u"/admin/communications"_s},
                   {u"Terapie"_s, u"/admin/therapies"_s},
                   {u"Documenti"_s, u"/admin/documents"_s},
                   {u"Mensa"_s, u"/admin/canteen"_s},
                   {u"Iscrivi famiglia"_s, u"/admin/register_family"_s},
                   {u"Rette"_s, u"/admin/fees"_s},
                   {u"Calendario"_s, u"/admin/calendar"_s},
                   {u"Profilo scuola"_s, u"/admin_settings/school_profile"_s},
                   {u"Modifica profilo"_s, u"/admin_settings/edit_profile"_s}});
}

QList<Target> educatorPages() {
    QList<Target> pages = pushed({{u"Il Mio Registro"_s, u"/educator/my_attendance"_s},
                                  {u"Calendario"_s, u"/educator/calendar"_s},
                                  {u"Comunicazioni"_s, u"/educator/communications"_s},
                                  {u"Documenti"_s, u"/educator/documents"_s},
                                  {u"Chat"_s, u"/educator/chats"_s},
                                  {u"Colloqui"_s, u"/educator/appointments"_s},
                                  {u"Classe"_s, u"/educator/class/Sezione 1"_s},
                                  {u"Aggiornamento di classe"_s, u"/educator/class/Sezione 1/bulk"_s},
                                  {u"Bambino"_s, u"/educator/child/child-0000"_s},
                                  {u"Storico del bambino"_s, u"/educator/child/child-0000/history"_s},
                                  {u"Modifica profilo"_s, u"/settings/edit_profile"_s}});
    return pages << chatRoom(u"Chat di famiglia"_s, ChatScope::family, u"child-0000"_s)
                 << chatRoom(u"Chat di classe"_s, ChatScope::classGroup, u"class-0"_s);
}

QList<Target> parentPages() {
    QList<Target> pages = pushed({{u"Chat"_s, u"/parent/chats"_s},
                                  {u"Colloqui"_s, u"/parent/appointments"_s},
                                  {u"Iscrizione"_s, u"/parent/enrollment"_s},
                                  {u"Storico del bambino"_s, u"/parent/child/child-0000/history"_s},
                                  {u"Presenze"_s, u"/parent/attendance_log"_s},
                                  {u"Calendario"_s, u"/parent/calendar"_s},
                                  {u"Dati di fatturazione"_s, u"/parent/billing"_s},
                                  {u"Famiglia"_s, u"/parent_settings/family"_s},
                                  {u"Modifica profilo"_s, u"/parent_settings/edit_profile"_s}});
    return pages << sheetOfHome<FamilyFeesSheet>(u"Rette"_s, u"retteTile"_s)
                 << chatRoom(u"Chat di famiglia"_s, ChatScope::family, u"child-0000"_s)
                 << chatRoom(u"Chat dei genitori"_s, ChatScope::classParents, u"class-0"_s);
}

QString number(double value) {
    return value < 0 ? u"—"_s : QString::number(value, 'f', 0);
}

} // namespace

int main(int argc, char** argv) {
    readLocalTimeZoneOnce();
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--first-window") == 0) return firstWindow(true, argc, argv);
        if (qstrcmp(argv[i], "--empty-window") == 0) return firstWindow(false, argc, argv);
        if (qstrcmp(argv[i], "--spin") == 0) {
            // The load of --load: cores kept busy until the parent ends it.
            const int cores = i + 1 < argc ? std::max(1, atoi(argv[i + 1])) : 1;
            std::atomic<quint64> turns{0};
            const auto spin = [&turns] {
                for (;;)
                    turns.fetch_add(1, std::memory_order_relaxed);
            };
            std::vector<std::thread> spinners;
            for (int core = 1; core < cores; ++core)
                spinners.emplace_back(spin);
            spin();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{u"server"_s, u"pimbrook-server executable"_s, u"path"_s, QStringLiteral(PIMBROOK_SERVER_EXE)},
         {u"data"_s, u"seeded data folder to keep and reuse"_s, u"dir"_s},
         {u"children"_s, u"children (one family each)"_s, u"n"_s, u"500"_s},
         {u"events"_s, u"diary rows a year"_s, u"n"_s, u"1000000"_s},
         {u"chats"_s, u"chat messages"_s, u"n"_s, u"50000"_s},
         {u"role"_s, u"only this role"_s, u"role"_s},
         {u"page"_s, u"only the pages of this name (repeatable)"_s, u"name"_s},
         {u"starts"_s, u"app starts for the first-window figure"_s, u"n"_s, u"7"_s},
         {u"load"_s, u"a second process keeps this many cores busy meanwhile"_s, u"n"_s, u"0"_s},
         {u"openings"_s, u"times each page is opened (its median is reported)"_s, u"n"_s, u"1"_s}});
    parser.process(app);
    try {
        AppTheme::install(app);
        installScrollAreaAccessible();
        QCoro::waitFor(LocalStorageService::init());
        const QString exe = parser.value(u"server"_s);
        QTemporaryDir scratch;
        const QString data = parser.isSet(u"data"_s) ? parser.value(u"data"_s) : scratch.path() + u"/data"_s;
        QFile marker(data + u"/page-bench-school.txt"_s);
        if (!marker.exists()) {
            QElapsedTimer clock;
            clock.start();
            YearOfData year;
            year.children = parser.value(u"children"_s).toInt();
            year.events = parser.value(u"events"_s).toInt();
            year.schoolId = createdSchoolId(runCommand(
                exe,
                {u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola Bench"_s, u"--admin-email"_s,
                 u"admin@bench.it"_s, u"--admin-password"_s, u"bench-password"_s},
                kCommandTimeoutMs));
            seedYear(year, exe, data, scratch.path());
            seedChats(year, parser.value(u"chats"_s).toInt(), exe, data, scratch.path());
            if (!marker.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the marker file");
            marker.write(year.schoolId.toUtf8());
            marker.close();
            out << "seeded " << year.children << " families, a year of " << year.events << " diary rows and "
                << parser.value(u"chats"_s) << " chat messages in " << clock.elapsed() / 1000.0 << " s"
                << Qt::endl;
        }

        ServerProcess server;
        server.start(exe, data);
        const QString keys =
            runCommand(exe, {u"keys"_s, u"--data"_s, data, u"--service"_s}, kCommandTimeoutMs);
        const QString anonKey = keys.section(u"SUPABASE_ANON_KEY="_s, 1).section(u'\n', 0, 0).trimmed();
        const QByteArray serviceKey =
            keys.section(u"SUPABASE_SERVICE_ROLE_KEY="_s, 1).section(u'\n', 0, 0).trimmed().toLatin1();
        QNetworkAccessManager manager;
        accountFor(manager, server.url, serviceKey, u"educatrice0@bench.it"_s);
        accountFor(manager, server.url, serviceKey, u"genitore0@bench.it"_s);
        if (!marker.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the marker file");
        completeSchool(manager, server.url, serviceKey, QString::fromUtf8(marker.readAll()).trimmed());
        accountFor(manager, server.url, serviceKey, kDelegateEmail);

        const int starts = parser.value(u"starts"_s).toInt();
        StartTimes appStart, emptyStart;
        if (starts > 0) {
            appStart = medianStart(u"--first-window"_s, starts);
            emptyStart = medianStart(u"--empty-window"_s, starts);
        }

        QProcess load;
        const int loadCores = parser.value(u"load"_s).toInt();
        if (loadCores > 0) {
            load.start(QCoreApplication::applicationFilePath(), {u"--spin"_s, QString::number(loadCores)});
            if (!load.waitForStarted()) throw std::runtime_error("the loading process did not start");
            out << "under load: a second process keeps " << loadCores << " cores busy" << Qt::endl;
        }
        const QString only = parser.value(u"role"_s);
        const int openings = std::max(1, parser.value(u"openings"_s).toInt());
        const QStringList onlyPages = parser.values(u"page"_s);
        QList<RoleRun> runs;
        const auto runOne = [&](const QString& role, const QString& email, const QString& home,
                                QList<Target> targets) {
            if (!only.isEmpty() && only != role) return;
            if (!onlyPages.isEmpty())
                targets.removeIf([&](const Target& target) { return !onlyPages.contains(target.name); });
            out << role << Qt::endl;
            runs.append(QCoro::waitFor(runRole(role, email, home, targets, openings, server, anonKey)));
        };
        runOne(u"admin"_s, u"admin@bench.it"_s, u"/admin"_s, adminPages());
        runOne(u"educator"_s, u"educatrice0@bench.it"_s, u"/educator"_s, educatorPages());
        runOne(u"parent"_s, u"genitore0@bench.it"_s, u"/parent"_s, parentPages());
        // The delegate's home is the one page a delegate has (the scanner wants a camera).
        runOne(u"delegate"_s, kDelegateEmail, u"/delegate"_s, {});

        out << "\n| role | page | push to content (ms) | CPU (ms) | answers | paints | page faults | memory "
               "after close (MB) |\n|---|---|---:|---:|---:|---:|---:|---:|\n";
        for (const RoleRun& run : runs) {
            for (const PageFigure& page : run.pages)
                out << "| " << run.role << " | " << page.page << " | " << number(page.content.ms) << " | "
                    << number(page.content.cpuMs) << " | " << page.content.answers << " | "
                    << page.content.paints << " | " << page.content.faults << " | " << number(page.closedMb)
                    << " |\n";
        }
        out << "\n| role | home (MB) | after every page and back home (MB) |\n|---|---:|---:|\n";
        for (const RoleRun& run : runs)
            out << "| " << run.role << " | " << number(run.homeMb) << " | " << number(run.afterAllMb)
                << " |\n";
        if (starts > 0)
            out << "\nFirst window (median of " << starts
                << " starts), to the first frame: " << number(appStart.toFirstFrame)
                << " ms, an empty Qt window " << number(emptyStart.toFirstFrame)
                << " ms: " << QString::number(appStart.toFirstFrame / emptyStart.toFirstFrame, 'f', 2)
                << "x; to the end of the process: " << number(appStart.wholeProcess) << " ms against "
                << number(emptyStart.wholeProcess)
                << " ms: " << QString::number(appStart.wholeProcess / emptyStart.wholeProcess, 'f', 2)
                << "x\n";
        out << Qt::flush;
        load.kill();
        load.waitForFinished();
    } catch (const std::exception& error) {
        out << "page_bench: " << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}
