/*
 * Lays out a row inside the card's content widget: an optional leading widget at index 0, then a
 * text column (title row, subtitle labels, an optional widget below), then the trailing widget and
 * chevron, which place() keeps at the end. Setting a slot deletes the widget it held before. Title
 * and subtitle changes refresh the accessible name and description through announce(). Once a
 * title mark is added, fitTitle() caps the title at its one-line width.
 */
#include "widgets/list_tile.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ListTile::ListTile(const QString& title, const QStringList& subtitles, QWidget* parent)
    : PremiumCard(nullptr, parent) {
    setObjectName(u"listTile"_s);
    auto* content = new QWidget;
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(16, 12, 16, 12);
    m_row->setSpacing(14);
    m_texts = new QVBoxLayout;
    m_texts->setSpacing(2);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(6);
    m_title =
        wrappedLabel(title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, content);
    m_title->setObjectName(u"listTileTitleLabel"_s);
    m_titleRow->addWidget(m_title, 1);
    m_texts->addLayout(m_titleRow);
    m_row->addLayout(m_texts, 1);
    setChild(content);
    // This builds the subtitle labels and also calls announce(), so the accessible name and
    // description are set from the start.
    setSubtitles(subtitles);
}

TintedIconCircle* ListTile::setLeadingIcon(char32_t icon, const QColor& colour, int diameter) {
    return setLeadingIcon(IconData::material(icon), colour, diameter);
}

TintedIconCircle* ListTile::setLeadingIcon(const IconData& glyph, const QColor& colour, int diameter) {
    auto* mark = new TintedIconCircle(glyph, colour, diameter);
    mark->setObjectName(u"listTileIcon"_s);
    setLeading(mark);
    return mark;
}

void ListTile::setLeading(QWidget* leading) {
    delete m_leading;
    m_leading = leading;
    // Index 0 keeps a replacement mark before the text column.
    if (leading) m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
}

void ListTile::setTrailing(QWidget* trailing) {
    delete m_trailing;
    m_trailing = trailing;
    place();
}

void ListTile::setChevron(bool chevron) {
    // Asking for the current state does nothing, so no second chevron is built.
    if (chevron == bool(m_chevron)) return;
    if (chevron) {
        m_chevron = new UniversalIcon(IconData::material(MaterialIcons::chevron_right),
                                      AppTheme::color(AppTheme::textGrey), 24);
        m_chevron->setObjectName(u"listTileChevron"_s);
        // Turning the chevron off later does not undo this.
        setClickable(true);
    } else {
        delete m_chevron;
        m_chevron = nullptr;
    }
    place();
}

void ListTile::place() {
    // Trailing widget, then the chevron, after the texts.
    for (QWidget* end : {m_trailing, m_chevron}) {
        if (!end) continue;
        // Removing and re-adding moves each widget to the row's end. A trailing widget set after
        // the chevron therefore still comes before it.
        m_row->removeWidget(end);
        m_row->addWidget(end, 0, Qt::AlignVCenter);
    }
}

void ListTile::setRowPadding(const QMargins& padding) {
    m_row->setContentsMargins(padding);
}

void ListTile::addTitleMark(QWidget* mark) {
    // The marks follow the title closely and the room left goes after them: the title takes the room it
    // needs first (up to its one-line width), so that it never wraps beside an empty row.
    if (!m_marked) {
        m_marked = true;
        // The title's stretch of 1000 against the final stretch of 1 gives the title nearly all
        // spare room, up to the cap from fitTitle(). The rest goes after the marks.
        m_titleRow->setStretch(0, 1000);
        m_titleRow->addStretch(1);
        m_title->installEventFilter(this);
        fitTitle();
    }
    // count() - 1 is the final stretch, so each mark goes after the earlier marks and before that
    // stretch.
    m_titleRow->insertWidget(m_titleRow->count() - 1, mark, 0, Qt::AlignVCenter);
}

void ListTile::fitTitle() {
    if (!m_marked) return;
    const QMargins margins = m_title->contentsMargins();
    const int line = m_title->fontMetrics()
                         .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, 0), Qt::TextSingleLine, m_title->text())
                         .width();
    // The label's margins are added to the unwrapped text width. For example, a 150-pixel line
    // with no margins gives a cap of 152.
    m_title->setMaximumWidth(line + margins.left() + margins.right() + 2 * m_title->margin() + 2);
}

bool ListTile::eventFilter(QObject* watched, QEvent* event) {
    // A font change alters the line width, so the cap is recomputed; setTitle() does the same for
    // a new text.
    if (watched == m_title && event->type() == QEvent::FontChange) fitTitle();
    return PremiumCard::eventFilter(watched, event);
}

void ListTile::setBelowSubtitles(QWidget* below) {
    delete m_below;
    m_below = below;
    if (below) m_texts->addWidget(below);
}

void ListTile::setTitle(const QString& title) {
    m_title->setText(title);
    fitTitle();
    announce();
}

QString ListTile::title() const {
    return m_title->text();
}

void ListTile::setSubtitles(const QStringList& subtitles) {
    // Surplus labels are deleted from the end and the rest are reused. For example, going from
    // three lines to one keeps the first label with the new text.
    while (m_subtitles.size() > subtitles.size())
        delete m_subtitles.takeLast();
    for (qsizetype i = 0; i < subtitles.size(); ++i) {
        if (i < m_subtitles.size()) {
            m_subtitles[i]->setText(subtitles[i]);
            continue;
        }
        QLabel* line = wrappedLabel(subtitles[i], AppTheme::font(TextStyle::footnote), AppTheme::textGrey,
                                    m_title->parentWidget());
        line->setObjectName(u"listTileSubtitleLabel"_s);
        // New lines go just above the below-widget when there is one; otherwise -1 appends them to
        // the column.
        m_texts->insertWidget(m_below ? m_texts->indexOf(m_below) : -1, line);
        m_subtitles.append(line);
    }
    announce();
}

QStringList ListTile::subtitles() const {
    QStringList lines;
    for (const QLabel* line : m_subtitles)
        lines.append(line->text());
    return lines;
}

void ListTile::announce() {
    setAccessibleName(title());
    setAccessibleDescription(subtitles().join(u'\n'));
}
