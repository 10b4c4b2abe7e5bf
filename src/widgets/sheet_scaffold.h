#pragma once

// The frame of a bottom sheet's content: its margins, the title (optionally after an icon) with the grey
// line under it, a column for the sheet's own controls and, for a sheet whose body scrolls, a footer that
// stays in sight below it. The title is also the sheet's windowTitle(), which names the overlay for screen
// readers. Opened with openSheet (widgets/app_ui.h):
//
//   BathroomSheet::BathroomSheet(QWidget* parent) : QWidget(parent) {
//       SheetScaffold scaffold(this, u"Bagno 💩"_s);
//       scaffold.column()->addWidget(…);
//   }
//
// The scaffold object itself may go out of scope: the widgets belong to the sheet.

#include "theme/text_style.h"
#include "widgets/universal_icon.h"

#include <QColor>
#include <QMargins>
#include <QString>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

class SheetScaffold {
public:
    struct Options {
        TextStyle titleStyle = TextStyle::headlineLarge;
        // An icon before the title, in `iconColour`.
        std::optional<IconData> icon = std::nullopt;
        QColor iconColour = QColor();
        QMargins margins = QMargins(24, 24, 24, 24);
        int spacing = 8;
        // The title and the column scroll; the footer stays below them.
        bool scrolls = false;
        // Room kept free after the title's row (a sheet's own close button in the corner).
        int titleEndRoom = 0;
    };

    SheetScaffold(QWidget* sheet, const QString& title, const QString& subtitle = QString());
    SheetScaffold(QWidget* sheet, const QString& title, const QString& subtitle, Options options);

    // Where the sheet's controls go, under the title.
    QVBoxLayout* column() const { return m_column; }
    // The widget column() lays out: the sheet, or the scrolling part of a scrolling sheet.
    QWidget* body() const { return m_body; }
    // Below the column; for a scrolling sheet, outside the scrolling part.
    QVBoxLayout* footer() const { return m_footer; }
    QLabel* titleLabel() const { return m_title; }
    // With an icon: the icon, and the row it shares with the title (for a mark after the title).
    UniversalIcon* titleIcon() const { return m_icon; }
    QHBoxLayout* titleRow() const { return m_titleRow; }
    // Null without a subtitle.
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_footer = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    UniversalIcon* m_icon = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
};
