/*
 * Shows the registration help as a modal dialog: a heading with a family icon, a scrollable body
 * of three numbered steps and a tip, and one acknowledge button. show() hands a builder lambda to
 * AppUI::showDialog and awaits it. Only the acknowledge button writes the has-seen preference, and
 * only when the dialog was opened automatically, so closing with Escape or reopening from the info
 * icon leaves the preference as it was.
 */
#include "screens/auth/registration_help_dialog.h"

#include "services/platform/local_storage_service.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/dialog_column.h"
#include "widgets/list_tile.h"
#include "widgets/notice.h"
#include "widgets/themed_label.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The heading, its icon and the acknowledge button share this colour, while the intro and step
// texts use bodyGrey.
constexpr QRgb titleBlue = Palette::brandNavy;
constexpr QRgb bodyGrey = Palette::blueGrey700;

// A small round icon in the step's colour beside a bold title with its text under it.
QWidget* buildTutorialStep(const QString& title, const QString& text, char32_t icon, QRgb colour) {
    // A flat ListTile with no row padding gives the icon-beside-text layout. It is made with
    // exactly one subtitle, which is what constFirst() below picks up.
    auto* step = new ListTile(title, {text});
    step->setFlat(true);
    step->setRowPadding({});
    step->setLeadingIcon(icon, AppTheme::color(colour), 36);
    step->titleLabel()->setFont(AppTheme::font(TextStyle::callout, QFont::Bold));
    QLabel* body = step->subtitleLabels().constFirst();
    body->setFont(AppTheme::font(TextStyle::body));
    Style::textColour(body, AppTheme::color(bodyGrey));
    return step;
}

} // namespace

QCoro::Task<> RegistrationHelpDialog::show(QWidget* context, bool shownAutomatically) {
    co_await AppUI::showDialog(
        context,
        [shownAutomatically](ModalOverlay& dialog) {
            // Created without a parent and returned to showDialog as the dialog's content.
            auto* box = new QWidget;
            box->setObjectName(u"registrationHelpDialog"_s);
            QVBoxLayout* column = dialogColumn(box, u"Come funziona la registrazione?"_s,
                                               {.icon = MaterialIcons::family_restroom,
                                                .iconColour = AppTheme::color(titleBlue),
                                                .iconSize = 26,
                                                .circle = AppTheme::color(Palette::indigo50),
                                                .titleColour = AppTheme::color(titleBlue),
                                                .titleObjectName = u"registrationHelpTitleLabel"_s,
                                                .spacing = 16,
                                                .margins = {24, 24, 24, 20}});

            auto* body = new QWidget;
            auto* bodyColumn = columnLayout(body, 16, {0, 0, 4, 0});
            bodyColumn->addWidget(
                wrappedLabel(u"Per mantenere i dati al sicuro, l'app usa un sistema a \"Capofamiglia\". "
                             "Ecco cosa devi sapere:"_s,
                             AppTheme::font(TextStyle::body), bodyGrey, body));
            bodyColumn->addWidget(buildTutorialStep(u"1. Solo un genitore si registra"_s,
                                                    u"Chi si registra per primo (es. la Mamma) crea il "
                                                    u"profilo e inserisce i dati del bambino. Sarà "
                                                    "l'unica a poter aggiungere altre persone."_s,
                                                    MaterialIcons::person_add, Palette::blue600));
            bodyColumn->addWidget(buildTutorialStep(u"2. Non create profili separati!"_s,
                                                    u"L'altro genitore (es. il Papà) o eventuali delegati "
                                                    u"(nonni, baby-sitter) NON devono registrarsi "
                                                    "da zero. Se lo fanno, non vedranno il bambino."_s,
                                                    MaterialIcons::block, Palette::red600));
            bodyColumn->addWidget(buildTutorialStep(
                u"3. Come far accedere il Papà o i Nonni?"_s,
                u"Dalla sezione \"La mia Famiglia\" nell'app, la Mamma creerà i profili per loro impostando "
                "Username e Password. Loro dovranno solo scaricare l'app e fare il Login!"_s,
                MaterialIcons::phone_android, Palette::green600));

            auto* tip =
                new Notice(u"Lo sapevi? L'Email di accesso (es. nonno.mario@famiglia.it) funziona solo "
                           "come \"nome utente\". Puoi anche inventarla, basta che abbia la chiocciola @ e "
                           "il punto!"_s,
                           Notice::tip(), body);
            tip->setObjectName(u"registrationHelpTip"_s);
            tip->setIcon(MaterialIcons::lightbulb, 22);
            bodyColumn->addWidget(tip);
            // The stretch keeps the steps at the top when the scroll area is taller than its
            // content.
            bodyColumn->addStretch(1);

            // The body scrolls only vertically, between 260 and 440 px tall. The acknowledge
            // button is added to the outer column after the scroll area, so it never scrolls away
            // with the text.
            auto* scroll = new QScrollArea(box);
            scroll->setWidget(body);
            // Resizable, so the body takes the scroll area's width and the wrapped labels break at
            // that width instead of widening the body; horizontal scrolling is switched off as
            // well.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setAccessibleName(u"Come funziona la registrazione"_s);
            scroll->setMinimumHeight(260);
            scroll->setMaximumHeight(440);
            column->addWidget(scroll, 1);

            auto* acknowledge = new QPushButton(u"Ho preso visione"_s, box);
            acknowledge->setObjectName(u"acknowledgeHelpButton"_s);
            acknowledge->setAccessibleName(u"Ho preso visione"_s);
            acknowledge->setMinimumHeight(48);
            acknowledge->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
            acknowledge->setDefault(true);
            Style::button(acknowledge, ButtonVariant::primary,
                          {.colour = AppTheme::color(titleBlue), .size = ButtonSize::compact});
            // `dialog` is captured by reference, so the overlay must outlive this button. `box` is
            // the connection's context, so the connection ends when the box is destroyed. The
            // preference is written before closeWith, so it is already stored when show() resumes.
            QObject::connect(acknowledge, &QPushButton::clicked, box, [shownAutomatically, &dialog] {
                if (shownAutomatically)
                    LocalStorageService::setValue(Preferences::hasSeenRegistrationTutorial, true);
                dialog.closeWith(true);
            });
            column->addWidget(acknowledge);
            return box;
        },
        // A tap beside it does not close it; Escape does, without counting as the acknowledgement.
        {.dismissible = false, .escapeCloses = true});
}
