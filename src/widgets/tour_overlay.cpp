#include "widgets/tour_overlay.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/tour_step_card.h"
#include "widgets/universal_icon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

TourTarget TourTarget::step(const QString& id, QWidget* key, CardSide side, const QString& title,
                            const QString& text) {
    return TourTarget{id, key, side, [title, text]() -> QWidget* { return new TourStepCard(title, text); }};
}

TourControls::TourControls(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"tourControls"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);

    m_close = new QPushButton(u"CHIUDI"_s, this);
    m_close->setObjectName(u"tourCloseButton"_s);
    m_close->setAccessibleName(u"CHIUDI"_s);
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(
        u"QPushButton { color: %1; background: transparent; border: none; padding: 10px 14px;"
        " font-weight: 600; }"_s.arg(AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.7))));

    m_next = new QPushButton(u"AVANTI"_s, this);
    m_next->setObjectName(u"tourNextButton"_s);
    m_next->setAccessibleName(u"AVANTI"_s);
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    m_next->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_forward, AppTheme::color(indigo), 18));
    m_next->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: none; border-radius: 18px;"
        " padding: 9px 18px; font-weight: 700; }"_s.arg(AppTheme::css(indigo), AppTheme::css(amber)));

    row->addWidget(m_close);
    row->addWidget(m_next);

    connect(m_next, &QPushButton::clicked, this, &TourControls::nextClicked);
    connect(m_close, &QPushButton::clicked, this, &TourControls::closeClicked);
}

void TourControls::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT skipClicked();
}

TourOverlay::TourOverlay(QWidget* host, QList<TourTarget> targets, Options options, Hooks hooks)
    : QWidget(host)
    , m_host(host)
    , m_targets(std::move(targets))
    , m_options(options)
    , m_hooks(std::move(hooks)) {
    setObjectName(u"tourOverlay"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);

    m_cardHolder = new QWidget(this);
    m_cardHolder->setObjectName(u"tourCardHolder"_s);
    m_cardHolder->setAttribute(Qt::WA_TranslucentBackground);
    m_cardHolder->hide();
    m_cardOpacity = new QGraphicsOpacityEffect(m_cardHolder);
    m_cardOpacity->setOpacity(0);
    m_cardHolder->setGraphicsEffect(m_cardOpacity);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(m_options.fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_cardOpacity->setOpacity(value.toReal());
        if (m_controlsOpacity) m_controlsOpacity->setOpacity(value.toReal());
    });

    m_focusAnimation = new QVariantAnimation(this);
    m_focusAnimation->setDuration(m_options.focusMs);
    m_focusAnimation->setStartValue(0.0);
    m_focusAnimation->setEndValue(1.0);
    m_focusAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        m_hole = QRect(
            QPoint(mix(m_fromHole.left(), m_toHole.left()), mix(m_fromHole.top(), m_toHole.top())),
            QPoint(mix(m_fromHole.right(), m_toHole.right()), mix(m_fromHole.bottom(), m_toHole.bottom())));
        update();
    });

    // The highlight breathes while a target is shown: out in one pulse, back in the next.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(m_options.pulseMs * 2);
    m_pulse->setKeyValueAt(0, 0.0);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1, 0.0);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pulseValue = value.toReal();
        update();
    });

    hide();
}

TourOverlay::~TourOverlay() {
    if (m_host) m_host->removeEventFilter(this);
}

void TourOverlay::setControls(QWidget* controls) {
    delete m_controls;
    m_controls = controls;
    if (!m_controls) return;
    m_controls->setParent(this);
    m_controlsOpacity = new QGraphicsOpacityEffect(m_controls);
    m_controlsOpacity->setOpacity(0);
    m_controls->setGraphicsEffect(m_controlsOpacity);
    m_controls->show();
    placeControls();
}

void TourOverlay::start() {
    QTimer::singleShot(0, this, [this] {
        if (m_done) return;
        show();
        raise();
        focus(0);
    });
}

void TourOverlay::next() {
    if (!m_focused || m_done) return;
    m_focused = false;
    const int following = m_index + 1;
    fadeTo(0, [this, following] { focus(following); });
}

void TourOverlay::close() {
    if (m_done) return;
    m_done = true;
    ++m_generation;
    m_pulse->stop();
    hide();
    deleteLater();
}

void TourOverlay::finish() {
    if (m_done) return;
    close();
    if (m_hooks.finished) m_hooks.finished();
}

bool TourOverlay::isShown(int index) const {
    if (index < 0 || index >= m_targets.size()) return false;
    const QWidget* key = m_targets.at(index).key;
    return key && key->isVisible() && key->window() == window();
}

QRect TourOverlay::targetRect(int index) const {
    const QWidget* key = m_targets.at(index).key;
    return QRect(mapFromGlobal(key->mapToGlobal(QPoint(0, 0))), key->size());
}

QCoro::Task<> TourOverlay::focus(int index) {
    QPointer<TourOverlay> self(this);
    const int generation = ++m_generation;
    m_index = index;
    m_focused = false;
    if (index >= m_targets.size() || !isShown(index)) {
        finish();
        co_return;
    }
    if (m_hooks.beforeFocus) {
        co_await m_hooks.beforeFocus(index);
        if (!self || m_done || generation != m_generation) co_return;
        // The wait may have outlived the target's control.
        if (!isShown(index)) {
            finish();
            co_return;
        }
    }

    delete m_card;
    m_card = m_targets.at(index).buildContent ? m_targets.at(index).buildContent() : nullptr;
    if (m_card) {
        m_card->setParent(m_cardHolder);
        m_card->show();
    }
    m_fromHole = m_hole.isNull() ? targetRect(index).adjusted(-m_options.padding * 4, -m_options.padding * 4,
                                                              m_options.padding * 4, m_options.padding * 4)
                                 : m_hole;
    m_toHole = targetRect(index).adjusted(-m_options.padding, -m_options.padding, m_options.padding,
                                          m_options.padding);
    m_focusAnimation->stop();
    m_focusAnimation->start();
    if (m_pulse->state() != QAbstractAnimation::Running) m_pulse->start();
    placeCard();
    m_cardHolder->show();
    m_focused = true;
    fadeTo(1, nullptr);
}

void TourOverlay::fadeTo(qreal opacity, std::function<void()> then) {
    m_fade->stop();
    disconnect(m_fade, &QVariantAnimation::finished, this, nullptr);
    m_fade->setStartValue(m_cardOpacity->opacity());
    m_fade->setEndValue(opacity);
    if (then) {
        const int generation = m_generation;
        connect(
            m_fade, &QVariantAnimation::finished, this,
            [this, generation, then] {
                if (m_done || generation != m_generation) return;
                then();
            },
            Qt::SingleShotConnection);
    }
    m_fade->start();
}

void TourOverlay::placeCard() {
    if (m_index < 0 || m_index >= m_targets.size()) return;
    const int margin = m_options.cardMargin;
    const int width = std::max(0, this->width() - 2 * margin);
    const int height =
        m_card ? (m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height())
               : 0;
    int y = m_targets.at(m_index).side == TourTarget::CardSide::Below ? m_toHole.bottom() + 1 + margin
                                                                      : m_toHole.top() - margin - height;
    y = std::clamp(y, margin, std::max(margin, this->height() - margin - height));
    m_cardHolder->setGeometry(margin, y, width, height);
    if (m_card) m_card->setGeometry(0, 0, width, height);
}

void TourOverlay::placeControls() {
    if (!m_controls) return;
    const QSize size = m_controls->sizeHint();
    const int margin = m_options.cardMargin;
    m_controls->setGeometry(width() - margin - size.width(), height() - margin - size.height(), size.width(),
                            size.height());
    m_controls->raise();
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        if (m_index >= 0 && m_index < m_targets.size() && isShown(m_index)) {
            m_toHole = targetRect(m_index).adjusted(-m_options.padding, -m_options.padding, m_options.padding,
                                                    m_options.padding);
            m_hole = m_toHole;
        }
        placeCard();
        placeControls();
    }
    return QWidget::eventFilter(watched, event);
}

void TourOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor shade = m_options.shade;
    shade.setAlphaF(m_options.shadeOpacity);
    QPainterPath area;
    area.addRect(rect());
    if (!m_hole.isNull()) {
        QPainterPath hole;
        hole.addRoundedRect(m_hole, 12, 12);
        area = area.subtracted(hole);
    }
    p.fillPath(area, shade);
    if (!m_hole.isNull()) {
        // The pulse: a soft ring that swells around the hole and comes back.
        const qreal grow = 2 + 6 * m_pulseValue;
        QColor ring(Qt::white);
        ring.setAlphaF(0.35 * (1 - m_pulseValue) + 0.1);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m_hole).adjusted(-grow, -grow, grow, grow), 12 + grow, 12 + grow);
    }
}

void TourOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_focused || m_done) return;
    const int index = m_index;
    QPointer<TourOverlay> self(this);
    if (m_hole.contains(event->position().toPoint())) {
        if (m_hooks.targetTapped) m_hooks.targetTapped(index);
        if (self) next();
    } else if (m_hooks.shadeTapped) {
        m_hooks.shadeTapped(index);
    }
}
