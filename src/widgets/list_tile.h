#pragma once

// One row of a list: a leading mark (a TintedIconCircle or any widget, an avatar), a title, grey subtitle
// lines, and a trailing widget or a chevron. It is a PremiumCard (a white card by default; setFlat for a
// row inside another card), so a tap, a long press, Enter and the accessible press work as on a card.
// Its accessible name is its title and its description the subtitle lines; its texts are plain text.
//
//   auto* tile = new ListTile(u"Sezione Girasoli"_s, {u"Bacheca di sezione"_s});
//   tile->setLeadingIcon(MaterialIcons::groups, Palette::orange500);
//   tile->setChevron(true);
//   connect(tile, &PremiumCard::clicked, this, [this] { … });  // setChevron and taps make it clickable

#include "widgets/premium_card.h"
#include "widgets/tinted_icon_circle.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class ListTile : public PremiumCard {
    Q_OBJECT

public:
    explicit ListTile(const QString& title, const QStringList& subtitles = {}, QWidget* parent = nullptr);

    // A tinted icon as the leading mark (replacing any other).
    TintedIconCircle* setLeadingIcon(char32_t icon, const QColor& colour, int diameter = 44);
    // Any stored glyph (a class's emoji or icon).
    TintedIconCircle* setLeadingIcon(const IconData& glyph, const QColor& colour, int diameter = 44);
    // Any widget as the leading mark (an avatar); the tile takes ownership. nullptr removes it.
    void setLeading(QWidget* leading);
    QWidget* leading() const { return m_leading; }

    // A widget at the end of the row (a time, a switch, a badge); the tile takes ownership. nullptr
    // removes it.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }
    // A grey chevron at the end: the row opens something. It makes the row clickable.
    void setChevron(bool chevron);

    // Room around the row's content (16, 12, 16, 12 by default).
    void setRowPadding(const QMargins& padding);

    // A small mark right after the title (a birthday cake); the tile takes ownership.
    void addTitleMark(QWidget* mark);
    // A widget under the subtitle lines (a row of chips); the tile takes ownership. nullptr removes it.
    void setBelowSubtitles(QWidget* below);
    QWidget* belowSubtitles() const { return m_below; }

    void setTitle(const QString& title);
    QString title() const;
    void setSubtitles(const QStringList& subtitles);
    QStringList subtitles() const;

    QLabel* titleLabel() const { return m_title; }
    QList<QLabel*> subtitleLabels() const { return m_subtitles; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void announce();
    void fitTitle();

    QHBoxLayout* m_row;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_titleRow;
    QLabel* m_title;
    QList<QLabel*> m_subtitles;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    QWidget* m_below = nullptr;
    QWidget* m_chevron = nullptr;
    bool m_marked = false;
};
