/*
 * A card whose header row toggles a body beneath it. The header is one custom button that holds
 * the leading holder, title, subtitle and chevron, all transparent to the mouse so clicks reach
 * the button. The header and the body share a column inside a PremiumCard. The body is either
 * passed in with setBody or made on demand by a maker when the card opens. setExpanded keeps the
 * body's visibility, the chevron icon and the expandedChanged signal in step, and describe
 * rebuilds the header's accessible description from the subtitle and any labels added below it.
 */
#include "widgets/expansion_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The header's size is its row's. It paints only its hover and press tint (a style sheet per card costs a
// style of its own per card). A plain button, not a tool button: a tool button hides its children from
// screen readers, and the header's texts and tick box are its children.
class HeaderButton final : public QAbstractButton {
public:
    explicit HeaderButton(QWidget* parent)
        : QAbstractButton(parent) {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }
    // The size comes from the row layout placed on the button, so the header grows with its texts;
    // without a layout there is no hint.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Wrapping subtitles need height-for-width, so the header's height follows its width.
    int heightForWidth(int width) const override {
        return layout() ? layout()->totalHeightForWidth(width) : -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no hover, press or focus nothing is painted, and the card behind shows through.
        if (!underMouse() && !isDown() && !hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        // A press tints at 12% of the primary colour; hover or focus tints at 5%.
        p.fillPath(path, AppTheme::withOpacity(AppTheme::primary, isDown() ? 0.12 : 0.05));
    }

private:
    static constexpr qreal radius = 24;
};

} // namespace

ExpansionCard::ExpansionCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content widget starts without a parent and is handed to PremiumCard below.
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The whole header is one button, so keyboard and screen readers reach it.
    m_header = new HeaderButton(content);
    m_header->setObjectName(u"expansionHeaderButton"_s);
    m_header->setAccessibleName(title);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = m_row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    m_leadingHolder = new QWidget(m_header);
    // The holder is mouse-transparent like the other header children, so a click anywhere on the
    // row presses the header.
    m_leadingHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* leadingLayout = new QHBoxLayout(m_leadingHolder);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    // The holder stays hidden until setLeading fills it, so an empty holder takes no room in the
    // row.
    m_leadingHolder->hide();
    row->addWidget(m_leadingHolder);
    auto* texts = m_texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, m_header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppTheme::font(16, QFont::Bold));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle = themedLabel(subtitle, AppTheme::font(13), AppTheme::textGrey, m_header);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // The subtitle is the first description; describe replaces it when badges or a new subtitle
    // arrive.
    m_header->setAccessibleDescription(subtitle);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new QLabel(m_header);
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron);
    m_column->addWidget(m_header);

    m_card = new PremiumCard(content, this);
    outer->addWidget(m_card);
    // Each click flips the state; the setExpanded(false) call draws the initial chevron.
    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    setExpanded(false);
}

void ExpansionCard::setBody(QWidget* body) {
    // The previous body is deleted, so the card owns any body passed in; passing null just clears
    // it.
    delete m_body;
    m_body = body;
    if (body) {
        m_column->addWidget(body);
        // A new body takes the current state, so it stays hidden while the card is closed.
        body->setVisible(m_expanded);
    }
}

void ExpansionCard::setBodyMaker(std::function<QWidget*()> maker) {
    m_maker = std::move(maker);
    // A closed card lets its old content go; the next opening makes the new one.
    setBody(m_expanded && m_maker ? m_maker() : nullptr);
}

void ExpansionCard::setLeading(QWidget* leading) {
    // Each call adds another widget to the holder, and earlier ones stay.
    m_leadingHolder->layout()->addWidget(leading);
    m_leadingHolder->show();
}

void ExpansionCard::setBelowSubtitle(QWidget* below) {
    delete m_below;
    m_below = below;
    if (!below) return;
    // The widget below the subtitle is made mouse-transparent too, and its texts are added to the
    // header's description.
    below->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts->addWidget(below);
    describe();
}

void ExpansionCard::setHeaderTrailing(QWidget* trailing) {
    // Each widget is inserted just before the chevron, so trailing widgets appear left of it in
    // call order.
    m_row->insertWidget(m_row->indexOf(m_chevron), trailing);
}

void ExpansionCard::setTitle(const QString& title) {
    m_title->setText(title);
    // The accessible name follows the title so screen readers hear the new one.
    m_header->setAccessibleName(title);
}

void ExpansionCard::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    describe();
}

void ExpansionCard::describe() {
    // What the header shows under its title, read after its name: the subtitle, then the badges.
    QStringList lines;
    if (!m_subtitle->text().isEmpty()) lines.append(m_subtitle->text());
    if (m_below) {
        QList<QLabel*> labels = m_below->findChildren<QLabel*>();
        // findChildren skips the widget itself, so a label passed in directly is put first.
        if (auto* label = qobject_cast<QLabel*>(m_below)) labels.prepend(label);
        for (const QLabel* label : std::as_const(labels))
            if (!label->text().isEmpty()) lines.append(label->text());
    }
    // Lines are joined with a comma: a subtitle "Classe 3A" and a badge "Nuovo" read as "Classe
    // 3A, Nuovo".
    m_header->setAccessibleDescription(lines.join(u", "_s));
}

void ExpansionCard::setExpanded(bool expanded) {
    // changed is taken before the assignment, so the signal fires only on a real change.
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    // Opening a card that has a maker but no body builds the body now; it stays until setBody or
    // setBodyMaker replaces it.
    if (expanded && !m_body && m_maker) setBody(m_maker());
    if (m_body) m_body->setVisible(expanded);
    // The chevron points up when open and down when closed.
    m_chevron->setPixmap(UniversalIcon::pixmap(
        IconData::material(expanded ? MaterialIcons::expand_less : MaterialIcons::expand_more), 24,
        AppTheme::color(AppTheme::textGrey)));
    if (changed) Q_EMIT expandedChanged(expanded);
}
