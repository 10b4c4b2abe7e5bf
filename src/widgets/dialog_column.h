#pragma once

// The body of a hand-laid dialog: its margins and a heading of an optional icon and the title (also the
// window title, which names the dialog for screen readers). The dialog's controls go into the column
// returned.
//
//   QVBoxLayout* column = dialogColumn(this, MaterialIcons::settings, orange, u"Impostazioni Mensa"_s);
//   QVBoxLayout* column = dialogColumn(this, u"Elimina Account"_s,
//       {.icon = MaterialIcons::warning, .iconColour = red, .iconSize = 26, .titleColour = red,
//        .titleObjectName = u"deleteDialogTitleLabel"_s, .spacing = 14});

#include "theme/button_style.h"
#include "theme/text_style.h"

#include <QColor>
#include <QMargins>
#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

struct DialogHeading {
    char32_t icon = 0; // none: the title alone
    QColor iconColour;
    int iconSize = 24;
    // Given: the icon sits centred on a round patch of this colour, `circleDiameter` wide.
    QColor circle;
    int circleDiameter = 48;
    TextStyle titleStyle = TextStyle::headline;
    QColor titleColour; // none: the dark text
    QString titleObjectName = QStringLiteral("dialogTitleLabel");
    int spacing = 12; // between the column's rows
    QMargins margins{24, 24, 24, 16};
};

QVBoxLayout* dialogColumn(QWidget* dialog, const QString& title, const DialogHeading& heading);
QVBoxLayout* dialogColumn(QWidget* dialog, char32_t icon, const QColor& iconColour, const QString& title);

struct DialogActionsLook {
    QColor colour;       // the confirming button's fill; none: the theme's primary
    QColor cancelColour; // none: the text button's own
    ButtonSize size = ButtonSize::compact;
};

// The foot of a hand-laid dialog, at the right: `cancel` as a text button (the dialog's Escape) and
// `confirm` filled and pressed by Enter. The caller makes both (a ProgressButton may confirm) and connects
// them.
void addDialogActions(QVBoxLayout* column, QPushButton* cancel, QPushButton* confirm,
                      const DialogActionsLook& look = {});
