/*
 * Builds the waiting and failure placeholders shown in place of a list. SchoolLoadingWidget runs
 * one looping animation whose value advance() turns into a bounce offset and a rocking angle; its
 * child LoadingBadge reads those values from the owner on each repaint and draws a rotated circle
 * with two icons. SchoolErrorWidget stacks a painted card, a wand circle, a title, the escaped
 * message and a retry button that calls the callback and then emits retryRequested. The async
 * helpers return a bare centred spinner or a wrapped error label; the exception overloads reuse
 * the string overload and then replace its text.
 */
#include "widgets/school_ui_components.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/error_handler.h"
#include "widgets/progress_circle.h"
#include "widgets/soft_shadow.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

using namespace Qt::StringLiterals;

// The bouncing, rocking circle with the crossed ruler and pencil.
class LoadingBadge : public QWidget {
public:
    // The owner is also the Qt parent, so the owner pointer outlives the badge.
    explicit LoadingBadge(SchoolLoadingWidget* owner)
        : QWidget(owner)
        , m_owner(owner) {
        setObjectName(u"loadingBadge"_s);
        // Room for the bounce and the glow around the 80-wide circle.
        setFixedSize(80 + 2 * 28, 80 + 2 * 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor blue = AppTheme::color(AppTheme::loadingBlue);
        // The centre is raised 8 pixels and then moved by the bounce, which runs from −6 to 6, so
        // the circle's centre moves between 14 and 2 pixels above the middle.
        p.translate(width() / 2.0, height() / 2.0 - 8 + m_owner->bounce());
        // The rocking angle is kept in radians, while QPainter::rotate takes degrees.
        p.rotate(qRadiansToDegrees(m_owner->rockAngle()));
        const QRectF circle(-40, -40, 80, 80);
        // A corner radius of 40, half the width of the circle, makes the shadow round.
        SoftShadow::paint(p, circle, 40, AppTheme::withOpacity(AppTheme::loadingBlue, 0.25), 20,
                          QPointF(0, 8), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        QColor ring = blue;
        ring.setAlphaF(0.3f);
        p.setPen(QPen(ring, 2.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2.5 pen, so the ring stays inside the white circle.
        p.drawEllipse(circle.adjusted(1.25, 1.25, -1.25, -1.25));

        // Each icon is rotated between save and restore, so the ruler's −0.4 rad tilt does not add
        // to the pencil's 0.3 rad tilt.
        p.save();
        p.rotate(qRadiansToDegrees(-0.4));
        UniversalIcon::paint(p, QRectF(-18, -18, 36, 36), IconData::material(MaterialIcons::straighten),
                             AppTheme::color(AppTheme::loadingAmber));
        p.restore();
        p.save();
        p.rotate(qRadiansToDegrees(0.3));
        UniversalIcon::paint(p, QRectF(-22, -22, 44, 44), IconData::material(MaterialIcons::edit), blue);
        p.restore();
    }

private:
    SchoolLoadingWidget* m_owner;
};

SchoolLoadingWidget::SchoolLoadingWidget(const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"schoolLoadingWidget"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    m_badge = new LoadingBadge(this);
    outer->addWidget(m_badge, 0, Qt::AlignHCenter);
    // A negative spacing of −8: the badge's 28-pixel margin is larger than the wanted 20-pixel
    // gap, so the pill is pulled up.
    outer->addSpacing(20 - 28); // the badge's own margin already gives part of the gap

    // Qt drops radii larger than half the height, so the pill's 20 becomes its half height.
    auto* pill = new QFrame(this);
    pill->setObjectName(u"loadingPill"_s);
    pill->setStyleSheet(
        u"QFrame#loadingPill { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
            AppTheme::css(AppTheme::withOpacity(AppTheme::loadingBlue, 0.08)),
            AppTheme::css(AppTheme::withOpacity(AppTheme::loadingBlue, 0.20))));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::auto_awesome),
                                     AppTheme::color(AppTheme::loadingBlue), 16, pill));
    m_label = new QLabel(message, pill);
    // Plain text keeps any markup in the message from being rendered.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setObjectName(u"loadingMessageLabel"_s);
    m_label->setFont(AppTheme::font(13, QFont::DemiBold));
    m_label->setStyleSheet(
        u"color: %1; background: transparent; border: none;"_s.arg(AppTheme::css(AppTheme::loadingBlue)));
    row->addWidget(m_label);
    outer->addWidget(pill, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // One 1200 ms sweep forward and one back, without end.
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    // The value rises from 0 to 1 at mid-time and falls back to 0, so the motion reverses smoothly
    // without a jump when the loop restarts.
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.0);
    m_animation->setDuration(2400);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { advance(v.toReal()); });
    // Sets the values before the first show: at t = 0, bounce is −6 and rock is −0.15.
    advance(0);
}

void SchoolLoadingWidget::advance(qreal t) {
    // InOutSine maps t = 0.5 to 0.5, so the badge passes the centre (0) halfway, reaching 6 at t =
    // 1.
    m_bounce = -6 + 12 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t);
    // InOutBack overshoots 0 and 1 near the ends, so the angle briefly swings a little past ±0.15
    // rad.
    m_rock = -0.15 + 0.30 * QEasingCurve(QEasingCurve::InOutBack).valueForProgress(t);
    // Only the badge draws these values, so only it is repainted.
    m_badge->update();
}

void SchoolLoadingWidget::setMessage(const QString& message) {
    // Once shown, the first message stays, as the header promises.
    if (!m_shownOnce) m_label->setText(message);
}

QString SchoolLoadingWidget::message() const {
    return m_label->text();
}

bool SchoolLoadingWidget::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void SchoolLoadingWidget::showEvent(QShowEvent* event) {
    m_shownOnce = true;
    m_animation->start();
    QWidget::showEvent(event);
}

void SchoolLoadingWidget::hideEvent(QHideEvent* event) {
    // Stopped while hidden, so no repaints run; the next show restarts the loop from its start
    // value.
    m_animation->stop();
    QWidget::hideEvent(event);
}

namespace {

// White card with an orange border and a soft shadow, drawn behind the failure card's content.
class ErrorCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 1.5 border pen, so the outline is not clipped at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        SoftShadow::paint(p, r, 24, QColor(0, 0, 0, 20), 20, QPointF(0, 8));
        QPainterPath path;
        path.addRoundedRect(r, 24, 24);
        p.fillPath(path, Qt::white);
        p.setPen(QPen(AppTheme::color(AppTheme::errorCardBorder), 1.5));
        p.drawPath(path);
    }
};

class WandCircle : public QWidget {
public:
    explicit WandCircle(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(70, 70);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::color(AppTheme::errorCardCircleBorder), 2));
        p.setBrush(AppTheme::color(AppTheme::errorCardCircle));
        // An inset of 1 holds the 2-pixel pen inside the 70-pixel square, and the 36-pixel icon is
        // centred at (70 − 36) / 2 = 17.
        p.drawEllipse(QRectF(1, 1, 68, 68));
        UniversalIcon::paint(p, QRectF(17, 17, 36, 36), IconData::material(MaterialIcons::auto_fix_high),
                             AppTheme::color(AppTheme::errorCardIcon));
    }
};

} // namespace

SchoolErrorWidget::SchoolErrorWidget(const QString& message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"schoolErrorWidget"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    auto* card = new ErrorCard(this);
    card->setObjectName(u"errorCard"_s);
    card->setMaximumWidth(380);
    // The Maximum vertical policy keeps the card no taller than its content, and the 380 cap
    // limits its width.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new WandCircle(card), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto* title = wrappedLabel(u"Ops! Macchia d'inchiostro! 📝"_s, AppTheme::font(18, QFont::Bold),
                               AppTheme::errorCardTitle, card);
    title->setObjectName(u"errorTitleLabel"_s);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);

    m_message = wrappedLabel(QString(), AppTheme::font(13), AppTheme::errorCardMessage, card);
    m_message->setObjectName(u"errorMessageLabel"_s);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextFormat(Qt::RichText);
    // Line height 1.4 through rich text; the plain message is kept for message().
    m_message->setProperty("plainText", message);
    // Escaping makes a message such as "a < b" show literally, where RichText would otherwise read
    // it as markup.
    m_message->setText(u"<p style=\"line-height: 140%;\">%1</p>"_s.arg(message.toHtmlEscaped()));
    column->addWidget(m_message);
    column->addSpacing(20);

    m_retry = new QPushButton(u"Cancella e Riprova"_s, card);
    m_retry->setObjectName(u"retryButton"_s);
    m_retry->setIcon(UniversalIcon::toIcon(MaterialIcons::refresh, Qt::white, 18));
    m_retry->setIconSize(QSize(18, 18));
    Style::button(m_retry, ButtonVariant::primary,
                  {.colour = AppTheme::color(AppTheme::errorCardButton), .size = ButtonSize::compact});
    column->addWidget(m_retry, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch of 100 against 1 gives the card almost all of the extra width up to its 380 cap;
    // the two side stretches share what remains and centre the card.
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // The callback runs before the signal, and an empty std::function is skipped.
    connect(m_retry, &QPushButton::clicked, this, [this, onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
        Q_EMIT retryRequested();
    });
}

QString SchoolErrorWidget::message() const {
    return m_message->property("plainText").toString();
}

QWidget* asyncLoadingView(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(u"asyncLoadingView"_s);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    layout->addWidget(new ProgressCircle(36, view), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return view;
}

QWidget* asyncErrorView(const QString& errorText, QWidget* parent) {
    // The message shown is whatever ErrorHandler::getMessage gives for the text, not the raw text.
    auto* label = new QLabel(ErrorHandler::getMessage(errorText), parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(u"asyncErrorView"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}

QWidget* asyncErrorView(const std::exception& error, QWidget* parent) {
    // The string overload builds a QLabel, so the cast gets back the label whose text is then
    // replaced.
    auto* view = static_cast<QLabel*>(asyncErrorView(QString(), parent));
    view->setText(ErrorHandler::getMessage(error));
    return view;
}

QWidget* asyncErrorView(std::exception_ptr error, QWidget* parent) {
    auto* view = static_cast<QLabel*>(asyncErrorView(QString(), parent));
    view->setText(ErrorHandler::getMessage(error));
    return view;
}

QWidget* asyncErrorView(std::exception_ptr error, const QString& prefix, QWidget* parent) {
    auto* view = static_cast<QLabel*>(asyncErrorView(QString(), parent));
    // The prefix is placed directly before the message, with no separator added.
    view->setText(prefix + ErrorHandler::getMessage(error));
    return view;
}
