#include "screens/auth/registration_help_dialog.h"

#include "services/platform/local_storage_service.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/app_ui.h"
#include "widgets/list_tile.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb titleBlue = Palette::brandNavy;
constexpr QRgb bodyGrey = Palette::blueGrey700;

// A small round icon in the step's colour beside a bold title with its text under it.
QWidget* buildTutorialStep(const QString& title, const QString& text, char32_t icon, QRgb colour) {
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
            auto* box = new QWidget;
            box->setObjectName(u"registrationHelpDialog"_s);
            box->setWindowTitle(u"Come funziona la registrazione?"_s);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(24, 24, 24, 20);
            column->setSpacing(16);

            auto* header = new QHBoxLayout;
            header->setSpacing(12);
            auto* circle = new QFrame(box);
            circle->setFixedSize(48, 48);
            Style::surface(circle, {.background = AppTheme::color(Palette::indigo50), .radius = 24});
            auto* circleLayout = new QVBoxLayout(circle);
            circleLayout->setContentsMargins(0, 0, 0, 0);
            circleLayout->addWidget(new UniversalIcon(IconData::material(MaterialIcons::family_restroom),
                                                      AppTheme::color(titleBlue), 26, circle),
                                    0, Qt::AlignCenter);
            header->addWidget(circle);
            auto* title = wrappedLabel(u"Come funziona la registrazione?"_s,
                                       AppTheme::font(TextStyle::headline), titleBlue, box);
            title->setObjectName(u"registrationHelpTitleLabel"_s);
            header->addWidget(title, 1);
            column->addLayout(header);

            auto* body = new QWidget;
            auto* bodyColumn = new QVBoxLayout(body);
            bodyColumn->setContentsMargins(0, 0, 4, 0);
            bodyColumn->setSpacing(16);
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

            auto* tip = new QFrame(body);
            tip->setObjectName(u"registrationHelpTip"_s);
            Style::surface(tip, {.background = AppTheme::color(Palette::amber50),
                                 .radius = 12,
                                 .border = AppTheme::color(Palette::amber200)});
            auto* tipRow = new QHBoxLayout(tip);
            tipRow->setContentsMargins(12, 12, 12, 12);
            tipRow->setSpacing(10);
            tipRow->addWidget(new UniversalIcon(IconData::material(MaterialIcons::lightbulb),
                                                AppTheme::color(Palette::amber700), 22, tip),
                              0, Qt::AlignTop);
            tipRow->addWidget(
                wrappedLabel(u"Lo sapevi? L'Email di accesso (es. nonno.mario@famiglia.it) funziona solo "
                             "come \"nome utente\". Puoi anche inventarla, basta che abbia la chiocciola @ e "
                             "il punto!"_s,
                             AppTheme::font(TextStyle::footnote), Palette::brown500, tip),
                1);
            bodyColumn->addWidget(tip);
            bodyColumn->addStretch(1);

            auto* scroll = new QScrollArea(box);
            scroll->setWidget(body);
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
