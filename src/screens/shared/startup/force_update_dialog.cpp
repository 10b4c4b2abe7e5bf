/*
 * Builds the update dialog through AppUI::showDialog. Its builder assembles a column with an icon,
 * a title, a rich-text message and a primary button in the update blue, and the button calls
 * openStorePage. The task returned by showDialog is started detached, so show returns at once.
 */
#include "screens/shared/startup/force_update_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/system_opener.h"
#include "widgets/universal_icon.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr QRgb updateBlue = Palette::lightBlue700;
}

bool ForceUpdateDialog::openStorePage(const QUrl& storePage) {
    // Asking first lets a refusal be logged with the address and return false without trying to
    // open; otherwise open's own result is returned.
    if (!SystemOpener::canOpen(storePage)) {
        qDebug().noquote() << u"Impossibile aprire "_s + storePage.toString();
        return false;
    }
    return SystemOpener::open(storePage);
}

void ForceUpdateDialog::show(QWidget* context, const QUrl& storePage) {
    auto dialog = AppUI::showDialog(
        context,
        [storePage](ModalOverlay&) {
            auto* box = new QWidget;
            box->setObjectName(u"forceUpdateDialog"_s);
            QVBoxLayout* column = dialogColumn(box, u"Aggiornamento richiesto"_s,
                                               {.icon = MaterialIcons::system_update,
                                                .iconColour = AppTheme::color(updateBlue),
                                                .iconSize = 28,
                                                .titleStyle = TextStyle::title,
                                                .titleObjectName = u"forceUpdateTitleLabel"_s,
                                                .spacing = 16,
                                                .margins = {24, 24, 24, 20}});

            auto* text = new QLabel(box);
            text->setObjectName(u"forceUpdateTextLabel"_s);
            // Rich text is needed for the div's line height and the two br breaks.
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            text->setFont(AppTheme::font(TextStyle::callout));
            text->setText(
                u"<div style=\"line-height: 150%;\">È disponibile una nuova versione dell'app con "
                "importanti miglioramenti e correzioni.<br><br>Aggiorna ora per continuare ad usare "
                "Pimbrook.</div>"_s);
            column->addWidget(text);

            auto* button = new QPushButton(u"Aggiorna ora"_s, box);
            button->setObjectName(u"updateNowButton"_s);
            button->setAccessibleName(u"Aggiorna ora"_s);
            button->setIcon(UniversalIcon::toIcon(MaterialIcons::download, Qt::white, 20));
            button->setFont(AppTheme::font(TextStyle::callout, QFont::Bold));
            Style::button(button, ButtonVariant::primary,
                          {.colour = AppTheme::color(updateBlue), .size = ButtonSize::compact});
            button->setDefault(true);
            // storePage is captured by value because the click comes long after show has returned.
            // The result of openStorePage is ignored, so the dialog stays open whether or not the
            // page opened.
            QObject::connect(button, &QPushButton::clicked, box, [storePage] { openStorePage(storePage); });
            column->addWidget(button, 0, Qt::AlignRight);
            return box;
        },
        {.dismissible = false});
    // The dialog's task is handed over with the context widget rather than awaited.
    runDetached(context, std::move(dialog));
}
