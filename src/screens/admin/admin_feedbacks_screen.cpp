/*
 * Shows the signed-in school's ratings for the current school year and, on request, earlier school
 * years one at a time. readRatings reads one window of days; OlderItems calls it for each earlier
 * year and emits changed, which makes the AsyncBody rebuild through build with the same
 * current-year list. build puts the current year's summary and cards on top, then addOlderYears
 * splits the older ratings read so far into one group per school year, each with its own average
 * and count. The button that asks for one more year comes last.
 */
#include "screens/admin/admin_feedbacks_screen.h"

#include "config/installation_settings.h"
#include "screens/admin/feedback_cards.h"
#include "services/providers/app_environment.h"
#include "services/providers/calendar_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/feedback_summary.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/empty_state.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// With no school signed in the window reads as an empty list rather than failing, so asking for an
// earlier year then adds nothing.
QCoro::Task<QList<SchoolFeedback>> readRatings(state::ProviderContainer& container, DateWindow days) {
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return {};
    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    co_return co_await service.getSchoolFeedbacks(school->schoolId, days);
}

// Only the numeric ratings reach feedback::summarize; the size is known up front, so the list is
// reserved once.
feedback::FeedbackSummary summaryOf(const QList<SchoolFeedback>& feedbacks) {
    QList<int> ratings;
    ratings.reserve(feedbacks.size());
    for (const SchoolFeedback& feedback : feedbacks)
        ratings.append(feedback.rating);
    return feedback::summarize(ratings);
}

// A school year of ratings can be long: the cards are made as they scroll into view.
QWidget* ratingCards(const QList<SchoolFeedback>& feedbacks, QWidget* parent) {
    SearchableListOptions<SchoolFeedback> options;
    // Each row is keyed by the rating's id, and a card is built only through makeRow; the parent
    // takes the list through Qt's parent chain.
    options.id = [](const SchoolFeedback& rating) { return rating.id; };
    options.makeRow = [](const SchoolFeedback& rating) -> QWidget* { return feedbackRatingCard(rating); };
    auto* list = new SearchableList<SchoolFeedback>(std::move(options), parent);
    list->setObjectName(u"feedbackList"_s);
    list->setItems(feedbacks);
    return list;
}

// A new widget on each call, because build places it either under OlderItems' empty view or inside
// the column.
QWidget* noRatings() {
    return emptyState(MaterialIcons::star_border, u"Nessun feedback ricevuto"_s,
                      u"Quando i genitori o gli educatori\ninviano valutazioni appariranno qui."_s,
                      u"noFeedbackState"_s);
}

} // namespace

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

    // The loader's lambda outlives this constructor, so it captures the container's address rather
    // than the context parameter.
    state::ProviderContainer* container = &context.container();
    // The current list starts at the first day of today's school year; earlier years are read
    // backwards from that date, one school year per request, through readRatings.
    m_older = new OlderItems<SchoolFeedback>(
        OlderSpan::schoolYear, DateWindow::fromSchoolYear(Clock::today()).first,
        [container](DateWindow days) { return readRatings(*container, days); }, this);
    // No empty view of the body's own: the empty year still offers the earlier ones.
    m_body = new AsyncBody(
        context, supabaseFeedbacksProvider,
        [this](const QList<SchoolFeedback>& feedbacks) { return build(feedbacks); }, {}, this);
    m_body->setObjectName(u"feedbackBody"_s);
    // Each earlier year read re-runs build, so its group appears under the current year without
    // reading the current year again.
    connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
    scaffold.setBody(m_body);
}

AdminFeedbacksScreen::~AdminFeedbacksScreen() = default;

QWidget* AdminFeedbacksScreen::build(const QList<SchoolFeedback>& feedbacks) {
    // With nothing this year and nothing older read yet, the whole body is the empty notice
    // wrapped by underEmpty, so the earlier years can still be asked for.
    if (feedbacks.isEmpty() && !m_older->hasReadOlder()) return m_older->underEmpty(noRatings());
    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {20, 20, 20, 40});
    // Once an older year has been read, an empty current year keeps the column and only shows the
    // notice in place of the summary and cards.
    if (feedbacks.isEmpty()) {
        column->addWidget(noRatings());
    } else {
        // The label names the school year that starts at listStart, the first day of the current
        // window.
        const QString year = OlderItemsBase::schoolYearName(m_older->listStart());
        column->addWidget(feedbackSummaryCard(summaryOf(feedbacks), u"Anno scolastico "_s + year, content));
        column->addWidget(ratingCards(feedbacks, content));
    }
    addOlderYears(column, content);
    // The request button always sits after every year shown, so the next year read appears right
    // above it.
    column->addWidget(m_older->button(content), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scrollingColumn(content);
}

// Each earlier year read, newest first: its heading, its own average and count, its ratings.
void AdminFeedbacksScreen::addOlderYears(QVBoxLayout* column, QWidget* content) const {
    // The loop starts from the year holding the day before listStart and steps back by the year
    // holding the day before each first day: with the current list starting year N, it visits N-1,
    // then N-2, and stops once a year ends before oldestShown.
    const QList<SchoolFeedback>& older = m_older->items();
    for (DateWindow year = DateWindow::schoolYear(m_older->listStart().addDays(-1));
         year.last >= m_older->oldestShown(); year = DateWindow::schoolYear(year.first.addDays(-1))) {
        // The server cuts the spans by its own midnight: a rating a few hours across a cut belongs to
        // the span that read it, the newest or the oldest year.
        const DateWindow span{year.first == m_older->oldestShown() ? QDate(1, 1, 1) : year.first,
                              year.last.addDays(1) == m_older->listStart() ? QDate(9999, 12, 31) : year.last};
        QList<SchoolFeedback> ofYear;
        for (const SchoolFeedback& rating : older)
            if (span.contains(rating.createdAt.toLocalTime().date())) ofYear.append(rating);
        auto* heading = themedLabel(u"Anno scolastico "_s + OlderItemsBase::schoolYearName(year.first),
                                    AppTheme::font(TextStyle::title), AppTheme::textDark, content);
        heading->setObjectName(u"olderYearHeading"_s);
        heading->setContentsMargins(0, 16, 0, 0);
        column->addWidget(heading);
        const feedback::FeedbackSummary summary = summaryOf(ofYear);
        // Italian singular for exactly one rating, plural otherwise, zero included.
        const QString counted =
            summary.count == 1 ? u"1 valutazione"_s : QString::number(summary.count) + u" valutazioni"_s;
        // An empty year keeps its heading and says it has none, rather than showing an average of
        // nothing.
        auto* figures =
            themedLabel(ofYear.isEmpty() ? u"Nessuna valutazione."_s
                                         : u"Media %1 / 5.0 · %2"_s.arg(summary.averageText(), counted),
                        AppTheme::font(TextStyle::body), AppTheme::textGrey, content);
        figures->setObjectName(u"olderYearSummaryLabel"_s);
        column->addWidget(figures);
        if (!ofYear.isEmpty()) column->addWidget(ratingCards(ofYear, content));
    }
}

void AdminFeedbacksScreen::openStorePage() {
    // A button that does nothing would look broken: a page that cannot be opened is said so as well.
    const QUrl store = InstallationSettings::storePageUrl(m_context.container().read(appEnvironmentProvider));
    // Opening is tried only when canOpen accepts the address; either check failing falls through
    // to the error snackbar.
    if (SystemOpener::canOpen(store) && SystemOpener::open(store)) return;
    Snackbar::show(this, storeFailure, SnackbarKind::Error);
}
