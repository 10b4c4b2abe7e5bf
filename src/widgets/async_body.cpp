#include "widgets/async_body.h"

#include "services/data/insert_once.h"
#include "services/providers/providers.h"
#include "widgets/error_handler.h"
#include "widgets/progress_circle.h"
#include "widgets/school_ui_components.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QWidget* profileProgress() {
    auto* view = new QWidget;
    view->setObjectName(u"profileProgress"_s);
    auto* centre = new QVBoxLayout(view);
    centre->addWidget(new ProgressCircle(36, view), 0, Qt::AlignCenter);
    return view;
}

} // namespace

AsyncBody::AsyncBody(const ScreenContext& context, AsyncBodyOptions options, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(std::move(options)) {
    setObjectName(u"asyncBody"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

AsyncBody::~AsyncBody() = default;

void AsyncBody::start(std::unique_ptr<detail::AsyncBodySource> source) {
    m_source = std::move(source);
    state::ProviderContainer& container = m_context.container();
    if (m_options.waitForProfile)
        container.listen(
            currentUserProfileProvider, this, [this](const auto&) { scheduleRender(); }, false);
    m_source->listen(container, this, [this](bool settled) {
        m_settledSinceBuild = m_settledSinceBuild || settled;
        scheduleRender();
    });
    render();
}

std::function<QWidget*()> AsyncBody::loadingBadge(const QString& message) {
    return [message] { return new SchoolLoadingWidget(message); };
}

std::function<QWidget*(const QString&, std::function<void()>)> AsyncBody::errorCard(const QString& message) {
    return [message](const QString&, std::function<void()> retry) {
        return new SchoolErrorWidget(message, std::move(retry));
    };
}

void AsyncBody::retry() {
    rereadUnreadProfile(m_context.container());
    m_source->invalidate(m_context.container());
    scheduleRender();
}

void AsyncBody::rebuild() {
    m_rebuildWanted = true;
    scheduleRender();
}

void AsyncBody::scheduleRender() {
    // A profile change and the lists that follow it arrive in one turn: one render.
    if (m_renderPending) return;
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        m_renderPending = false;
        render();
    });
}

bool AsyncBody::profileMissing(std::exception_ptr& unread) const {
    const auto profile = m_context.container().read(currentUserProfileProvider);
    const auto* known = profile.valueOrNull();
    // Only the server's silence: without a backend client at all nobody can sign in, and the body waits.
    if (!known && profile.hasError() && !profile.isLoading() && isUnanswered(profile.error()))
        unread = profile.error();
    return !known || !known->has_value();
}

void AsyncBody::render() {
    using Reading = detail::AsyncBodySource::Reading;
    std::exception_ptr error;
    bool refreshing = false;
    Reading reading = Reading::loading;
    if (m_options.waitForProfile && profileMissing(error)) {
        // A profile the server never gave is not somebody still signing in: the body says why.
        if (!error) {
            if (m_shown != Shown::waitingForProfile)
                present(Shown::waitingForProfile, State::loading, profileProgress());
            return;
        }
        reading = Reading::error;
    } else {
        reading = m_source->read(m_context.container(), error, refreshing);
    }
    const bool showing = m_shown == Shown::data || m_shown == Shown::empty;
    if (reading == Reading::data && refreshing && m_options.settledFirst && !showing)
        reading = Reading::loading;
    if (reading == Reading::error && m_options.keepContentOnError && m_shown == Shown::data) {
        m_settledSinceBuild = false; // the failure brought nothing to build
        return;
    }

    if (reading == Reading::loading) {
        if (m_shown == Shown::loading) return;
        present(Shown::loading, State::loading, m_options.loading ? m_options.loading() : asyncLoadingView());
        return;
    }
    if (reading == Reading::error) {
        const QString text = m_options.errorPrefix + ErrorHandler::getMessage(error);
        if (m_shown == Shown::error && text == m_errorText) return;
        m_errorText = text;
        present(Shown::error, State::error,
                m_options.error ? m_options.error(text, [this] { retry(); })
                                : asyncErrorView(error, m_options.errorPrefix));
        return;
    }

    // A refresh that has not brought anything new yet leaves the content alone, and so does one that
    // brought the values already shown (focus, scroll and a press in progress stay).
    const bool rebuild = std::exchange(m_rebuildWanted, false) && m_shown == Shown::data;
    if ((m_shown == Shown::data || m_shown == Shown::empty) && !m_settledSinceBuild && !rebuild) return;
    m_settledSinceBuild = false;
    if (m_options.empty && m_source->readIsEmpty()) {
        if (m_shown != Shown::empty) present(Shown::empty, State::empty, m_options.empty());
        return;
    }
    if (m_shown == Shown::data && m_source->readIsBuilt() && !rebuild) return;
    present(Shown::data, State::data, m_source->build(m_shown == Shown::data ? m_view.data() : nullptr));
}

void AsyncBody::present(Shown shown, State state, QWidget* view) {
    m_shown = shown;
    if (view != m_view) {
        QWidget* old = m_view;
        m_view = view;
        m_layout->addWidget(view);
        view->show();
        if (old) {
            // Out of the body at once (tests and findChild no longer see it), deleted once the event that
            // may be running inside it (a click on retry) has finished.
            // A holder that is never shown: a parentless widget would become a (hidden) native window.
            if (!m_retired) m_retired = std::make_unique<QWidget>();
            old->hide();
            old->setParent(m_retired.get());
            old->deleteLater();
        }
    }
    if (state == m_state && m_started) return;
    m_started = true;
    m_state = state;
    Q_EMIT stateChanged(state);
}
