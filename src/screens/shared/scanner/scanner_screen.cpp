/*
 * Lays out the desktop scanner page on a black surface: a 60 px bar with a close button and a
 * title, then a faint QR icon, the notice and the hint, all centred. The close button pops the
 * page through the context and gets focus when the page is first shown.
 */
#include "screens/shared/scanner/scanner_screen.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ScannerScreen::ScannerScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ScannerScreen"_s);
    Style::surface(this, {.background = Qt::black});
    // Spacing is 0 because the gaps between the centred items are set by the addSpacing calls
    // below.
    auto* column = columnLayout(this, 0);

    // The bar of a full-screen camera page: a close cross and a white title, no fill of its own.
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    // The bar's row has 8 px on the left and 20 on the right, and none above or below, so the
    // bar's fixed height alone sets its size.
    auto* barRow = rowLayout(bar, 12, {8, 0, 20, 0});
    auto* close = new QToolButton(bar);
    close->setObjectName(u"closeButton"_s);
    close->setToolTip(u"Chiudi"_s);
    close->setAccessibleName(u"Chiudi"_s);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(UniversalIcon::toIcon(MaterialIcons::close, QColor(Qt::white), 24));
    close->setIconSize(QSize(24, 24));
    // The context is captured by value, so the lambda keeps its own copy to pop with.
    connect(close, &QToolButton::clicked, this, [context] { context.pop(); });
    // Closing is this page's going back: Alt+Left, the mouse's back button and Escape.
    desktop_input::markCloseArrow(close);
    desktop_input::focusOnFirstShow(this, close);
    barRow->addWidget(close);
    barRow->addWidget(themedLabel(u"Scanner QR Presenze"_s, AppTheme::appBarTitle(), QColor(Qt::white), bar),
                      1);
    column->addWidget(bar);

    // The stretches above and below split the spare height 1 to 2, which puts the group above the
    // middle. With 300 px spare, 100 go above and 200 below.
    column->addStretch(1);
    column->addWidget(new UniversalIcon(IconData::material(MaterialIcons::qr_code_scanner),
                                        AppTheme::withOpacity(Palette::white, 0.3), 120, this),
                      0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* text = wrappedLabel(notice, AppTheme::font(TextStyle::title), QColor(Qt::white), this);
    text->setObjectName(u"scannerNoticeLabel"_s);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(8);
    auto* more =
        wrappedLabel(hint, AppTheme::font(TextStyle::body), AppTheme::withOpacity(Palette::white, 0.6), this);
    more->setObjectName(u"scannerHintLabel"_s);
    more->setAlignment(Qt::AlignCenter);
    column->addWidget(more);
    column->addStretch(2);
}
