/*
 * Builds a sheet's layout in its constructor and keeps pointers to the pieces for the caller.
 * Without scrolling, the column and the footer are both the sheet's own outer layout. With
 * scrolling, the title and column sit in a holder widget inside a scrolling column, and the footer
 * is a separate layout underneath it.
 */
#include "widgets/sheet_scaffold.h"

#include "theme/app_theme.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

SheetScaffold::SheetScaffold(QWidget* sheet, const QString& title, const QString& subtitle)
    : SheetScaffold(sheet, title, subtitle, Options{}) {}

SheetScaffold::SheetScaffold(QWidget* sheet, const QString& title, const QString& subtitle, Options options) {
    sheet->setWindowTitle(title);
    auto* outer = new QVBoxLayout(sheet);
    QWidget* holder = sheet;
    if (options.scrolls) {
        // The margins move inside the scrolling part (top and sides) and to the footer (sides and bottom).
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        holder = new QWidget;
        m_column = new QVBoxLayout(holder);
        const QMargins m = options.margins;
        // The bottom of the scrolling part is a fixed 12; with the default margins of 24 the
        // column gets (24, 24, 24, 12) and the footer (24, 8, 24, 24).
        m_column->setContentsMargins(m.left(), m.top(), m.right(), 12);
        m_body = holder;
        outer->addWidget(scrollingColumn(holder, 0), 1);
        m_footer = new QVBoxLayout;
        m_footer->setContentsMargins(m.left(), 8, m.right(), m.bottom());
        outer->addLayout(m_footer);
    } else {
        outer->setContentsMargins(options.margins);
        m_body = sheet;
        m_column = outer;
        // Both names point to the same layout, so anything added through footer() simply follows
        // the column's controls.
        m_footer = outer;
    }
    m_column->setSpacing(options.spacing);

    m_title = themedLabel(title, AppTheme::font(options.titleStyle), AppTheme::textDark, holder);
    m_title->setObjectName(u"sheetTitleLabel"_s);
    if (options.icon) {
        m_titleRow = new QHBoxLayout;
        m_titleRow->setSpacing(10);
        m_titleRow->setContentsMargins(0, 0, options.titleEndRoom, 0);
        const QColor tint =
            options.iconColour.isValid() ? options.iconColour : AppTheme::color(AppTheme::primary);
        m_icon = new UniversalIcon(*options.icon, tint, 28, holder);
        m_titleRow->addWidget(m_icon);
        m_titleRow->addWidget(m_title, 1);
        m_column->addLayout(m_titleRow);
    } else {
        m_column->addWidget(m_title);
    }
    // An empty subtitle makes no label, so subtitleLabel() stays null.
    if (!subtitle.isEmpty()) {
        m_subtitle = wrappedLabel(subtitle, AppTheme::font(TextStyle::body), AppTheme::textGrey, holder);
        m_subtitle->setObjectName(u"sheetSubtitleLabel"_s);
        m_column->addWidget(m_subtitle);
    }
}
