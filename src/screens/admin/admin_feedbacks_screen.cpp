#include "screens/admin/admin_feedbacks_screen.h"

#include "config/installation_settings.h"
#include "screens/admin/feedback_cards.h"
#include "services/providers/app_environment.h"
#include "services/providers/calendar_providers.h"
#include "services/rules/feedback_summary.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/async_body.h"
#include "widgets/empty_state.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AdminFeedbacksScreen::AdminFeedbacksScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Feedback e Valutazioni"_s, context);
    m_rateApp = new QPushButton(u"Valuta App"_s, scaffold.bar());
    m_rateApp->setObjectName(u"rateAppButton"_s);
    m_rateApp->setIcon(UniversalIcon::toIcon(MaterialIcons::star, AppTheme::color(Palette::amber500), 20));
    Style::button(m_rateApp, ButtonVariant::text);
    connect(m_rateApp, &QPushButton::clicked, this, &AdminFeedbacksScreen::openStorePage);
    scaffold.bar()->addAction(m_rateApp);

    m_body = new AsyncBody(
        context, supabaseFeedbacksProvider,
        [this](const QList<SchoolFeedback>& feedbacks) { return build(feedbacks); },
        {.empty =
             [] {
                 auto* empty = new EmptyState(IconData::material(MaterialIcons::star_border),
                                              u"Nessun feedback ricevuto"_s,
                                              u"Quando i genitori o gli educatori\ninviano valutazioni "
                                              "appariranno qui."_s);
                 empty->setObjectName(u"noFeedbackState"_s);
                 return empty;
             }},
        this);
    m_body->setObjectName(u"feedbackBody"_s);
    scaffold.setBody(m_body);
}

AdminFeedbacksScreen::~AdminFeedbacksScreen() = default;

QWidget* AdminFeedbacksScreen::build(const QList<SchoolFeedback>& feedbacks) {
    QList<int> ratings;
    ratings.reserve(feedbacks.size());
    for (const SchoolFeedback& feedback : feedbacks)
        ratings.append(feedback.rating);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 40);
    column->setSpacing(8);
    column->addWidget(feedbackSummaryCard(feedback::summarize(ratings), content));

    // A school year of ratings can be long: the cards are made as they scroll into view.
    SearchableListOptions<SchoolFeedback> options;
    options.id = [](const SchoolFeedback& rating) { return rating.id; };
    options.makeRow = [](const SchoolFeedback& rating) -> QWidget* { return feedbackRatingCard(rating); };
    auto* list = new SearchableList<SchoolFeedback>(std::move(options), content);
    list->setObjectName(u"feedbackList"_s);
    list->setItems(feedbacks);
    column->addWidget(list);
    column->addStretch(1);
    return scrollingColumn(content);
}

void AdminFeedbacksScreen::openStorePage() {
    // A button that does nothing would look broken: a page that cannot be opened is said so as well.
    const QUrl store = InstallationSettings::storePageUrl(m_context.container().read(appEnvironmentProvider));
    if (SystemOpener::canOpen(store) && SystemOpener::open(store)) return;
    Snackbar::show(this, storeFailure, SnackbarKind::Error);
}
