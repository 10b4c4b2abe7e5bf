/*
 * Ties a TextField to an asynchronous availability check. A text change resets the state and arms
 * a single-shot debounce timer, and its timeout starts a detached coroutine that awaits the
 * Checker. refresh() then turns m_checking and m_inUse into the spinner, the status icon and the
 * field's error text. m_generation is bumped on every change, on every new check and on markInUse,
 * and an answer is applied only while its captured generation is still the current one.
 */
#include "screens/registration/email_check_field.h"

#include "screens/registration/registration_fields.h"
#include "services/rules/registration_rules.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/progress_circle.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int statusSize = 22;
}

EmailCheckField::EmailCheckField(const QString& editName, Checker checker, QWidget* parent)
    : QWidget(parent)
    , m_checker(std::move(checker)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new TextField(u"Email per l'accesso *"_s, editName, this);
    m_field->setPrefixIcon(MaterialIcons::email);
    m_field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // The right text margin leaves room for the 22-pixel status icon plus a gap, so typed text
    // does not run under it.
    m_field->lineEdit()->setTextMargins(0, 0, statusSize + 12, 0);
    // The validator reads m_inUse at the moment it runs, so a submit refuses an e-mail that the
    // latest answer or markInUse marked as taken.
    m_field->setValidator([this](const QString& text) {
        if (text.trimmed().isEmpty()) return registration::requiredMessage;
        if (!text.contains(u'@')) return invalidMessage;
        return m_inUse ? inUseMessage : QString();
    });
    column->addWidget(m_field);

    QLineEdit* edit = m_field->lineEdit();
    m_spinner = new ProgressCircle(18, edit);
    m_spinner->setStrokeWidth(2);
    m_spinner->hide();
    m_status = new UniversalIcon(IconData::material(MaterialIcons::check_circle),
                                 AppTheme::color(AppTheme::successGreen), statusSize, edit);
    m_status->setFixedSize(statusSize, statusSize);
    m_status->hide();
    // The spinner and the icon are children of the line edit, and this filter moves them to its
    // right edge whenever it resizes.
    edit->installEventFilter(this);

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &EmailCheckField::startCheck);
    connect(m_field, &TextField::textChanged, this, &EmailCheckField::onTextChanged);
}

QString EmailCheckField::text() const {
    return m_field->text();
}

QString EmailCheckField::email() const {
    return registration::normalizedEmail(m_field->text());
}

void EmailCheckField::setActive(bool active) {
    if (m_active == active) return;
    m_active = active;
    // Re-running the change handler cancels a pending check when the field is deactivated, and
    // starts one for the current text when it is activated.
    onTextChanged();
}

void EmailCheckField::markInUse() {
    ++m_generation; // an answer still on its way is older than this
    m_debounce.stop();
    m_checking = false;
    m_inUse = true;
    refresh();
}

bool EmailCheckField::validate() {
    return m_field->validate();
}

void EmailCheckField::onTextChanged() {
    // Whatever was known belonged to the previous text.
    ++m_generation;
    m_inUse = false;
    m_checking = false;
    m_debounce.stop();
    if (m_active && registration::isCheckableEmail(text())) {
        // m_checking is set while the timer is still waiting, so the spinner already shows during
        // the 400 ms pause and not only during the request.
        m_checking = true;
        m_debounce.start();
    }
    refresh();
}

void EmailCheckField::startCheck() {
    // The check takes a fresh generation of its own. Any later edit or markInUse bumps it again,
    // and this answer is then discarded.
    const quint64 generation = ++m_generation;
    const QString address = email();
    m_checking = true;
    refresh();
    Q_EMIT checkStarted(address);
    runDetached(this, runCheck(address, generation));
}

QCoro::Task<> EmailCheckField::runCheck(QString address, quint64 generation) {
    // The coroutine can resume after the widget is gone. The QPointer is null then, and the code
    // returns before touching any member.
    QPointer<EmailCheckField> self(this);
    bool inUse = false;
    try {
        inUse = co_await m_checker(address);
    } catch (const std::exception&) {
        inUse = false; // a failed check lets the user go on; the submit checks again
    }
    if (!self || generation != m_generation) co_return;
    m_checking = false;
    m_inUse = inUse;
    refresh();
    Q_EMIT checkFinished();
}

void EmailCheckField::refresh() {
    // The icon shows only once no check is pending and the text contains '@': "anna@" shows it
    // after an answer, while "anna" never does.
    const bool showStatus = !m_checking && text().contains(u'@');
    m_spinner->setVisible(m_checking);
    m_status->setIcon(IconData::material(m_inUse ? MaterialIcons::error : MaterialIcons::check_circle));
    m_status->setColor(AppTheme::color(m_inUse ? AppTheme::errorRed : AppTheme::successGreen));
    m_status->setToolTip(m_inUse ? inUseNotice : u"Email disponibile"_s);
    m_status->setVisible(showStatus);
    m_field->setErrorText(m_inUse ? inUseNotice : QString());
    Q_EMIT statusChanged();
}

bool EmailCheckField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field->lineEdit() && event->type() == QEvent::Resize) {
        const QWidget* edit = m_field->lineEdit();
        // For example, a 300×44 edit puts the icon at x = 268, y = 11; the spinner sits 2 pixels
        // further right and is centred by its own height.
        const int x = edit->width() - statusSize - 10;
        m_status->move(x, (edit->height() - statusSize) / 2);
        m_spinner->move(x + 2, (edit->height() - m_spinner->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}
