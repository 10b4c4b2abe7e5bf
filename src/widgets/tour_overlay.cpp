/*
 * Draws the guided tour's coach marks: a shade over the page's window with a rounded, pulsing hole
 * around the current target, that step's card above or below it, and a row of "CHIUDI"/"AVANTI"
 * buttons laid over the card's foot. start() defers to the next event-loop turn, moves the overlay
 * onto the page's window and highlights target 0. focus() checks the target, awaits the
 * beforeFocus hook, animates the hole onto the target, rebuilds the card and fades it in. next()
 * fades out and then focuses the following index; running past the last target goes through
 * finish(). Each focus() and close() bumps m_generation, so a coroutine resuming late or a fade
 * callback from an earlier step does nothing.
 */
#include "widgets/tour_overlay.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/tour_step_card.h"
#include "widgets/universal_icon.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

TourTarget TourTarget::step(const QString& id, QWidget* key, CardSide side, const QString& title,
                            const QString& text, TextStyle textStyle) {
    return TourTarget{id, key, side, title, text, textStyle};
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
        " font-weight: 600; } QPushButton:focus { color: white; text-decoration: underline; }"_s.arg(
            AppTheme::css(AppTheme::withOpacity(0xFFFFFFFF, 0.7))));

    m_next = new QPushButton(u"AVANTI"_s, this);
    m_next->setObjectName(u"tourNextButton"_s);
    m_next->setAccessibleName(u"AVANTI"_s);
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    m_next->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_forward, AppTheme::color(indigo), 18));
    // The focus border takes its 2 px out of the padding (9 to 7, 18 to 16), so the outer size
    // stays the same whether or not the button has focus.
    m_next->setStyleSheet(u"QPushButton { color: %1; background: %2; border: none; border-radius: 18px;"
                          " padding: 9px 18px; font-weight: 700; }"
                          // The keyboard's place, at the same size.
                          " QPushButton:focus { border: 2px solid white; padding: 7px 16px; }"_s.arg(
                              AppTheme::css(indigo), AppTheme::css(amber)));

    row->addWidget(m_close);
    row->addWidget(m_next);

    connect(m_next, &QPushButton::clicked, this, &TourControls::nextClicked);
    connect(m_close, &QPushButton::clicked, this, &TourControls::closeClicked);
}

// The buttons take their own presses, so only presses on the row's margins and spacing land here;
// accepting keeps them from reaching the overlay, which would treat them as a tap on the shade.
void TourControls::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT skipClicked();
}

// Starts as a child of the page and hidden; start() moves it to the window. The card holder keeps
// the opacity effect, so the card rebuilt for every step fades without needing an effect of its
// own.
TourOverlay::TourOverlay(QWidget* page, QList<TourTarget> targets, Options options, Hooks hooks)
    : QWidget(page)
    , m_page(page)
    , m_targets(std::move(targets))
    , m_options(options)
    , m_hooks(std::move(hooks)) {
    setObjectName(u"tourOverlay"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    m_cardHolder = new QWidget(this);
    m_cardHolder->setObjectName(u"tourCardHolder"_s);
    m_cardHolder->setAttribute(Qt::WA_TranslucentBackground);
    m_cardHolder->hide();
    m_cardOpacity = new QGraphicsOpacityEffect(m_cardHolder);
    // Opacity starts at 0 so the first card fades in rather than popping up.
    m_cardOpacity->setOpacity(0);
    m_cardHolder->setGraphicsEffect(m_cardOpacity);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(m_options.fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_cardOpacity->setOpacity(value.toReal());
        // m_controlsOpacity is null while no controls are set, so only the card fades then.
        if (m_controlsOpacity) m_controlsOpacity->setOpacity(value.toReal());
    });

    m_focusAnimation = new QVariantAnimation(this);
    m_focusAnimation->setDuration(m_options.focusMs);
    m_focusAnimation->setStartValue(0.0);
    m_focusAnimation->setEndValue(1.0);
    m_focusAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        // Each edge is blended separately and rounded; for example a left edge going from 100 to
        // 140 is at 120 when the eased t is 0.5.
        auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        m_hole = QRect(
            QPoint(mix(m_fromHole.left(), m_toHole.left()), mix(m_fromHole.top(), m_toHole.top())),
            QPoint(mix(m_fromHole.right(), m_toHole.right()), mix(m_fromHole.bottom(), m_toHole.bottom())));
        update();
    });

    // The highlight breathes while a target is shown: out in one pulse, back in the next.
    m_pulse = new QVariantAnimation(this);
    // Key values 0, 1, 0 over twice pulseMs, looping forever (-1): with the default 500 ms one
    // full swell and return takes 1000 ms.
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
    // m_window is a QPointer, so a window already destroyed is skipped.
    if (m_window) m_window->removeEventFilter(this);
}

// Takes ownership of `controls` and deletes the previous ones; null removes them. The new effect
// starts at the card's current opacity so controls added mid-fade match the card.
void TourOverlay::setControls(QWidget* controls) {
    delete m_controls;
    m_controls = controls;
    m_controlsOpacity = nullptr;
    if (!m_controls) return;
    m_controls->setParent(this);
    m_controlsOpacity = new QGraphicsOpacityEffect(m_controls);
    m_controlsOpacity->setOpacity(m_cardOpacity->opacity());
    m_controls->setGraphicsEffect(m_controlsOpacity);
    m_controls->resize(m_controls->sizeHint());
    // Shown with the first card, over the room the card keeps for it.
    m_controls->hide();
    // A card already on screen is rebuilt so it reserves room for the new controls.
    if (m_card) showCard(m_index);
}

QWidget* TourOverlay::card() const {
    return m_card;
}

void TourOverlay::start() {
    // Deferred to the next turn; the checks cover a close() or a destroyed page in between. The
    // overlay spans the whole window rect and is raised above its siblings so it shades
    // everything, bars included.
    QTimer::singleShot(0, this, [this] {
        if (m_done || !m_page) return;
        // The page's window as it is now: a page may be started on before the navigation has placed it.
        m_window = m_page->window();
        if (parentWidget() != m_window) setParent(m_window);
        m_window->installEventFilter(this);
        setGeometry(m_window->rect());
        show();
        raise();
        takeFocus();
        focus(0);
    });
}

void TourOverlay::next() {
    // Ignored while no target is settled (waiting in beforeFocus, or already leaving); clearing
    // m_focused at once makes a double tap advance only one step.
    if (!m_focused || m_done) return;
    m_focused = false;
    const int following = m_index + 1;
    // focus() itself ends the tour when `following` is past the last target.
    fadeTo(0, [this, following] { focus(following); });
}

void TourOverlay::close() {
    // A second call does nothing. Bumping the generation drops any pending fade callback and any
    // focus() waiting in beforeFocus. deleteLater lets close() run from the overlay's own hooks
    // and event handlers; no hook is called.
    if (m_done) return;
    m_done = true;
    ++m_generation;
    m_pulse->stop();
    giveFocusBack();
    hide();
    deleteLater();
}

void TourOverlay::finish() {
    if (m_done) return;
    // Closing first sets m_done, so a finished hook that calls close() or next() again finds the
    // tour already over.
    close();
    if (m_hooks.finished) m_hooks.finished();
}

bool TourOverlay::isShown(int index) const {
    // Out of range, a destroyed control (the QPointer is null), a hidden control or one that now
    // lives in another window all count as not shown, and focus() ends the tour on any of them.
    if (index < 0 || index >= m_targets.size()) return false;
    const QWidget* key = m_targets.at(index).key;
    return key && key->isVisible() && key->window() == window();
}

QRect TourOverlay::targetRect(int index) const {
    const QWidget* key = m_targets.at(index).key;
    // Mapped through global coordinates because the control can sit anywhere below the window, not
    // only directly in the overlay. Callers check isShown() first, so the key is non-null.
    return QRect(mapFromGlobal(key->mapToGlobal(QPoint(0, 0))), key->size());
}

QCoro::Task<> TourOverlay::focus(int index) {
    // The QPointer and the generation taken here detect, after the await, that the overlay was
    // destroyed, closed or moved to another step meanwhile.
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

    followMoves(m_targets.at(index).key);
    // The first step's hole shrinks in from four times the padding: with the default padding of
    // 12, a 100×40 target starts as a 196×136 hole and settles at 124×64. Later steps slide from
    // the current hole.
    m_fromHole = m_hole.isNull() ? targetRect(index).adjusted(-m_options.padding * 4, -m_options.padding * 4,
                                                              m_options.padding * 4, m_options.padding * 4)
                                 : m_hole;
    m_toHole = targetRect(index).adjusted(-m_options.padding, -m_options.padding, m_options.padding,
                                          m_options.padding);
    // Stopping first makes the animation restart from 0 even when the previous step's move is
    // still running.
    m_focusAnimation->stop();
    m_focusAnimation->start();
    // The pulse keeps running from step to step instead of restarting with each one.
    if (m_pulse->state() != QAbstractAnimation::Running) m_pulse->start();
    showCard(index);
    // Set before the fade-in, so a tap on the card's step counts while it is still appearing.
    m_focused = true;
    fadeTo(1, nullptr);
}

void TourOverlay::showCard(int index) {
    // An out-of-range index is a no-op. The old card is deleted and a new one made for the step;
    // with controls, it keeps room at its foot for them, and placeCard() lays them over that room.
    if (index < 0 || index >= m_targets.size()) return;
    const TourTarget& target = m_targets.at(index);
    delete m_card;
    auto* card = new TourStepCard(target.title, target.text, target.textStyle, m_cardHolder);
    if (m_controls) card->reserveActionsRoom(m_controls->size());
    m_card = card;
    m_card->show();
    placeCard();
    m_cardHolder->show();
    if (m_controls) {
        m_controls->show();
        m_controls->raise();
        // The keyboard starts on "AVANTI" (and stays on the card's buttons while the tour runs).
        auto* controls = qobject_cast<TourControls*>(m_controls);
        // m_focusPending is set only by takeFocus(), so only the first card moves the keyboard to
        // "AVANTI"; controls of another type leave it pending.
        if (m_focusPending && controls) {
            m_focusPending = false;
            controls->nextButton()->setFocus(Qt::OtherFocusReason);
        }
    }
}

void TourOverlay::fadeTo(qreal opacity, std::function<void()> then) {
    // Stopping the fade and dropping its earlier finished connection keeps an interrupted fade's
    // callback from ever running; starting from the current opacity lets a reversal continue
    // smoothly.
    m_fade->stop();
    disconnect(m_fade, &QVariantAnimation::finished, this, nullptr);
    m_fade->setStartValue(m_cardOpacity->opacity());
    m_fade->setEndValue(opacity);
    if (then) {
        // The generation is taken now, so a close() or a new focus() before the fade ends drops
        // `then`; the single-shot connection removes itself after firing.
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

// The card takes the overlay's width less its margins and stands on the target's side the step asks
// for, `cardMargin` away from the highlight; when that side has no room for it, on the other side;
// when neither has, on the roomier one, pressed against the window's edge rather than over the target.
void TourOverlay::placeCard() {
    if (!m_card || m_index < 0 || m_index >= m_targets.size()) return;
    const int margin = m_options.cardMargin;
    // Never below the width the card asks for to fit the controls, so a narrow window can make the
    // card wider than the room between the margins.
    const int width = std::max(m_card->minimumWidth(), this->width() - 2 * margin);
    const int height = m_card->heightForWidth(width);
    // QRect::bottom() is the last row inside the rectangle, hence the +1.
    const int below = m_toHole.bottom() + 1 + margin;
    const int above = m_toHole.top() - margin - height;
    const bool fitsBelow = below + height <= this->height() - margin;
    const bool fitsAbove = above >= margin;
    bool putBelow = m_targets.at(m_index).side == TourTarget::CardSide::Below;
    // For example, in an 800 px high overlay with the default margin of 20, a 150 px card and a
    // hole from 650 to 700: below starts at 721 and would end at 871, past 780, so it does not
    // fit; above is 480, at least 20, so a Below step flips above.
    if (putBelow ? !fitsBelow : !fitsAbove) {
        if (putBelow ? fitsAbove : fitsBelow)
            putBelow = !putBelow;
        else
            putBelow = this->height() - (m_toHole.bottom() + 1) > m_toHole.top();
    }
    int y = putBelow ? below : above;
    // The upper bound is kept at 0 or more, so a card taller than the window is pinned to the top.
    y = std::clamp(y, 0, std::max(0, this->height() - height));
    m_cardHolder->setGeometry(margin, y, width, height);
    m_card->setGeometry(0, 0, width, height);
    if (m_controls && m_card) {
        // The controls are the overlay's children, not the card's, so the card's actions room is
        // moved into overlay coordinates by the holder's position.
        const QRect actions = m_card->actionsRect().translated(m_cardHolder->pos());
        m_controls->setGeometry(actions);
        m_controls->raise();
    }
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A window resize re-covers the window and re-places the hole and card; moves and resizes of
    // the target or its ancestors only follow the target. The events always pass on untouched.
    if (watched == m_window && event->type() == QEvent::Resize) {
        setGeometry(m_window->rect());
        followTarget();
        placeCard();
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched != m_window &&
               m_followed.contains(watched)) {
        followTarget();
    }
    return QWidget::eventFilter(watched, event);
}

void TourOverlay::followMoves(QWidget* key) {
    // m_followed holds QPointers, so controls destroyed since the last step are skipped.
    for (const QPointer<QWidget>& w : std::as_const(m_followed))
        if (w && w != m_window) w->removeEventFilter(this);
    m_followed.clear();
    // The target and what holds it: a sheet still sliding in carries its controls with it.
    for (QWidget* w = key; w && w != m_window && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_followed.append(w);
    }
}

void TourOverlay::followTarget() {
    if (m_index < 0 || m_index >= m_targets.size() || !isShown(m_index)) return;
    const QRect to = targetRect(m_index).adjusted(-m_options.padding, -m_options.padding, m_options.padding,
                                                  m_options.padding);
    // While the focus animation runs, only its destination changes and the next frame blends
    // toward the new rectangle; otherwise the hole jumps straight to the target.
    if (to == m_toHole) return;
    m_toHole = to;
    if (m_focusAnimation->state() != QAbstractAnimation::Running) m_hole = to;
    placeCard();
    update();
}

void TourOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor shade = m_options.shade;
    shade.setAlphaF(m_options.shadeOpacity);
    QPainterPath area;
    area.addRect(rect());
    // While m_hole is null, before the first step's animation has ticked, the whole window is
    // shaded.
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
    // Every press is accepted, so nothing under the shade gets it; presses are ignored while no
    // target is settled.
    event->accept();
    if (!m_focused || m_done) return;
    // The index is taken before the hooks run, and the QPointer checks that targetTapped did not
    // destroy the overlay before next() is called.
    const int index = m_index;
    QPointer<TourOverlay> self(this);
    // The hit test uses the hole as drawn, which may still be moving toward the target.
    if (m_hole.contains(event->position().toPoint())) {
        if (m_hooks.targetTapped) m_hooks.targetTapped(index);
        if (self) next();
    } else if (m_hooks.shadeTapped) {
        m_hooks.shadeTapped(index);
    }
}

bool TourOverlay::event(QEvent* event) {
    // Esc belongs to the tour while it stands: no window shortcut (closing a page) takes it first.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Esc as an ordinary key press, which
        // keyPressEvent turns into closeRequested.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TourOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Esc only asks; the closeRequested hook decides whether the tour ends.
        if (!m_done && m_hooks.closeRequested) m_hooks.closeRequested();
        return;
    }
    // Nothing under the shade takes a key.
    event->accept();
}

QList<QWidget*> TourOverlay::focusChain() const {
    QList<QWidget*> chain;
    if (!m_controls || !m_controls->isVisible()) return chain;
    // Walks the focus chain from the controls on and stops when it leaves their subtree, keeping
    // visible, enabled widgets that take Tab. No controls, or hidden ones, give an empty chain.
    for (QWidget* w = m_controls->nextInFocusChain(); w && w != m_controls; w = w->nextInFocusChain()) {
        if (!m_controls->isAncestorOf(w)) break;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) chain.append(w);
    }
    return chain;
}

bool TourOverlay::focusNextPrevChild(bool next) {
    // Once closed, Tab behaves as Qt's default would.
    if (m_done) return QWidget::focusNextPrevChild(next);
    // Tab goes round the card's buttons; the controls under the shade stay out of reach.
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty()) {
        // With nothing to cycle through, the keyboard stays on the overlay itself rather than
        // reaching the page.
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    const qsizetype at = chain.indexOf(window()->focusWidget());
    const qsizetype count = chain.size();
    // Cyclic: with two buttons, Tab from index 1 gives (1+1)%2 = 0 and Shift+Tab from 0 gives
    // (0+1)%2 = 1. Focus outside the chain goes to the first button on Tab and the last on
    // Shift+Tab.
    const qsizetype following = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(following)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TourOverlay::takeFocus() {
    // The window's focus, even while another window is active: it is where the keyboard goes back to.
    QWidget* current = window()->focusWidget();
    // Focus already on the overlay or inside it is not remembered, so a second call does not
    // overwrite the real previous widget.
    if (current && current != this && !isAncestorOf(current)) m_focusBefore = current;
    setFocus(Qt::OtherFocusReason);
    // Makes the first showCard() move the keyboard onto "AVANTI".
    m_focusPending = true;
}

void TourOverlay::giveFocusBack() {
    QWidget* current = window()->focusWidget();
    // Focus is restored only when it is still with the overlay; with no focus widget, or focus
    // elsewhere, nothing changes.
    if (current != this && !isAncestorOf(current)) return;
    // Otherwise hiding the overlay moves the focus on along the window's chain.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}
