/*
 * Builds the feedback sheet's panel and drives it. The panel opens through a FadeSlideEffect fed
 * by fadeAt and slideAt. The first school star reveals the comment block, and any app star tries
 * the store page and closes the sheet. The school send runs through FormSave, which holds the
 * button's busy look and refuses a second send while one is running. The write coroutine captures
 * values, not widgets, and reports success through a shared flag, so the sheet closes only when
 * the page still exists, is not closing, and the record was stored. m_feedbackId supplies the id,
 * so a repeated press resends the same feedback.
 */
#include "screens/shared/feedback/feedback_screen.h"

#include "config/installation_settings.h"
#include "screens/shared/feedback/fade_slide_effect.h"
#include "screens/shared/feedback/star_rating_row.h"
#include "services/data/insert_once_kept.h"
#include "services/providers/app_environment.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/form_save.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QDebug>
#include <QEasingCurve>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace {

// How long each snackbar of this page stays, in milliseconds.
constexpr int kMessageMs = 4000;
constexpr int kPanelRadius = 28;
// Room under the content; on touch devices the on-screen keyboard's height would be added here.
constexpr int kBottomMargin = 24;

// The opening: a fade over the first 60 % (ease-in), a rise from 20 % of the height below over 20 % to
// 100 % (ease-out cubic).
qreal fadeAt(qreal progress) {
    // Built once and shared by every call: a cubic Bezier from (0,0) to (1,1) with control points
    // (0.42,0) and (1,1), slow at the start.
    static const QEasingCurve easeIn = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        return curve;
    }();
    // Progress is stretched so the fade completes at 0.6. At progress 0.3 the curve is read at
    // 0.5, and from 0.6 on the opacity stays 1.
    return easeIn.valueForProgress(qBound(0.0, progress / 0.6, 1.0));
}

qreal slideAt(qreal progress) {
    // Nothing moves before progress 0.2. At progress 0.6, t is 0.5, OutCubic gives 0.875 and the
    // offset is 0.2 × 0.125 = 0.025 of the height. At progress 1 it is 0.
    const qreal t = qBound(0.0, (progress - 0.2) / 0.8, 1.0);
    return 0.2 * (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
}

QLabel* centredLabel(const QString& text, const QFont& font, QRgb color, QWidget* parent) {
    auto* label = wrappedLabel(text, font, color, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

FeedbackScreen::FeedbackScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(u"FeedbackScreen"_s);
    setWindowTitle(u"La tua opinione è importante!"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // All content sits on this one panel, so the rounded top and the opening effect apply to it as
    // a whole.
    m_panel = new QWidget(this);
    m_panel->setObjectName(u"feedbackPanel"_s);
    Style::surface(
        m_panel,
        {.background = AppTheme::color(AppTheme::surface), .radius = kPanelRadius, .roundTopOnly = true});
    outer->addWidget(m_panel);

    auto* column = columnLayout(m_panel, 20, {24, 12, 24, kBottomMargin});
    column->addWidget(buildHeader());

    m_schoolStars = new StarRatingRow(u"Valuta l'esperienza a Scuola"_s, m_panel);
    m_schoolStars->setObjectName(u"schoolStarRow"_s);
    // Star presses go through setSchoolRating, which also reveals the comment block.
    connect(m_schoolStars, &StarRatingRow::starChosen, this, &FeedbackScreen::setSchoolRating);
    column->addWidget(m_schoolStars);

    // Comment and button: hidden until the first school star.
    m_commentBlock = new QWidget(m_panel);
    m_commentBlock->setObjectName(u"commentBlock"_s);
    auto* block = columnLayout(m_commentBlock, 16);
    m_comment = multiLineEdit(u"commentTextEdit"_s, u"Commento o suggerimento (opzionale)"_s,
                              {.lines = 3,
                               .font = AppTheme::bodyMedium(),
                               .placeholder = u"Scrivi qui un commento o suggerimento (opzionale)..."_s},
                              m_commentBlock);
    block->addWidget(m_comment);
    m_sendButton = new ProgressButton(u"Invia Feedback Scuola"_s, m_commentBlock);
    m_sendButton->setObjectName(u"sendFeedbackButton"_s);
    // Its busy look disables it while the feedback is sent; a double click is one press.
    desktop_input::markSubmitButton(m_sendButton);
    // Started from the click handler. submitSchoolFeedback returns early while a send is running,
    // so overlapping clicks do not send twice.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { runDetached(this, submitSchoolFeedback()); });
    m_save = new FormSave(this, {.errorPrefix = u"Errore durante l'invio: "_s});
    // Ties FormSave's saving state to the button's progress display.
    m_save->setBusyLook([button = m_sendButton](bool busy) { button->setBusy(busy); });
    block->addWidget(m_sendButton);
    m_commentBlock->hide();
    column->addWidget(m_commentBlock);

    column->addWidget(Style::dividerLine(m_panel));

    m_appStars = new StarRatingRow(u"Valuta l'App Pimbrook"_s, m_panel);
    m_appStars->setObjectName(u"appStarRow"_s);
    connect(m_appStars, &StarRatingRow::starChosen, this, &FeedbackScreen::onAppRating);
    column->addWidget(m_appStars);

    m_appNote = centredLabel(u"Le valutazioni sull'app ci aiutano a migliorare il software!"_s,
                             AppTheme::font(TextStyle::footnote), AppTheme::textGrey, m_panel);
    m_appNote->setObjectName(u"appRatingNoteLabel"_s);
    m_appNote->hide();
    column->addWidget(m_appNote);

    // The panel starts fully transparent and 20 % of its height lower, matching fadeAt(0) and
    // slideAt(0). This way nothing flashes before the animation's first frame.
    m_openingEffect = new FadeSlideEffect(m_panel);
    m_openingEffect->setState(0, 0.2);
    m_panel->setGraphicsEffect(m_openingEffect);
    m_opening = new QVariantAnimation(this);
    m_opening->setDuration(openingDurationMs);
    m_opening->setStartValue(0.0);
    m_opening->setEndValue(1.0);
    // Every animation step is mapped to opacity and offset by applyOpening.
    connect(m_opening, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyOpening(value.toReal()); });
    connect(m_opening, &QVariantAnimation::finished, this, [this] {
        // Drawn plainly from now on: the effect would re-render the panel on every caret blink.
        m_panel->setGraphicsEffect(nullptr);
        // setGraphicsEffect(nullptr) deletes the effect, so the pointer is cleared to keep
        // applyOpening from using it.
        m_openingEffect = nullptr;
        // Deleted later because this runs inside the animation's own finished signal. Nulling it
        // stops showEvent from restarting it and makes openingAnimation() return null.
        m_opening->deleteLater();
        m_opening = nullptr;
    });
}

QWidget* FeedbackScreen::buildHeader() {
    auto* header = new QWidget(m_panel);
    auto* column = columnLayout(header, 12);

    auto* handle = new QFrame(header);
    handle->setObjectName(u"sheetHandle"_s);
    // A small grey bar at the top of the sheet, centred above the emblem.
    handle->setFixedSize(40, 5);
    Style::surface(handle, {.background = AppTheme::withOpacity(AppTheme::textGrey, 0.35), .radius = 2});
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto* emblem =
        new UniversalIcon(IconData::material(MaterialIcons::star), StarRatingRow::starColor(), 64, header);
    column->addWidget(emblem, 0, Qt::AlignHCenter);

    auto* title = centredLabel(u"La tua opinione è importante!"_s, AppTheme::font(TextStyle::headlineLarge),
                               AppTheme::textDark, header);
    title->setObjectName(u"feedbackTitleLabel"_s);
    column->addWidget(title);
    return header;
}

QCoro::Task<> FeedbackScreen::showSheet(QWidget* context, state::ProviderContainer& container) {
    auto sheet = openSheet<FeedbackScreen>(context, std::ref(container));
    co_await std::move(sheet);
}

void FeedbackScreen::open(QWidget* context, state::ProviderContainer& container) {
    runDetached(context, showSheet(context, container));
}

SchoolFeedback FeedbackScreen::feedbackFrom(const AppUser& profile, int rating, const QString& comment) {
    SchoolFeedback feedback;
    // A fresh UUID without braces. submitSchoolFeedback then passes it through m_feedbackId, which
    // decides the id actually stored.
    feedback.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    feedback.schoolId = profile.schoolId;
    feedback.userId = profile.id;
    feedback.userName = profile.fullName();
    feedback.userRole = SchoolFeedback::roleText(profile.role);
    feedback.rating = rating;
    // A comment of only spaces trims to empty and leaves the comment unset.
    const QString trimmed = comment.trimmed();
    if (!trimmed.isEmpty()) feedback.comment = trimmed;
    return feedback;
}

void FeedbackScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs on every show. m_opened starts the opening only once, and a null m_opening
    // means it has already finished.
    if (m_opened || !m_opening) return;
    m_opened = true;
    m_opening->start();
}

void FeedbackScreen::applyOpening(qreal progress) {
    // Skipped once the effect is gone after the opening.
    if (m_openingEffect) m_openingEffect->setState(fadeAt(progress), slideAt(progress));
}

int FeedbackScreen::schoolRating() const {
    return m_schoolStars->rating();
}

int FeedbackScreen::appRating() const {
    return m_appStars->rating();
}

void FeedbackScreen::setSchoolRating(int stars) {
    m_schoolStars->setRating(stars);
    // The rating is read back from the row after setting it. The block is revealed only while it
    // is still hidden, so later stars just change the rating.
    if (schoolRating() >= 1 && m_commentBlock->isHidden()) revealCommentBlock();
}

void FeedbackScreen::revealCommentBlock() {
    // The block is shown at zero maximum height, then the cap grows to its size hint. It slides
    // open instead of appearing at full size.
    m_commentBlock->setMaximumHeight(0);
    m_commentBlock->show();
    auto* grow = new QPropertyAnimation(m_commentBlock, "maximumHeight", m_commentBlock);
    grow->setDuration(commentRevealMs);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    grow->setStartValue(0);
    grow->setEndValue(m_commentBlock->sizeHint().height());
    connect(grow, &QPropertyAnimation::finished, m_commentBlock,
            [block = m_commentBlock] { block->setMaximumHeight(QWIDGETSIZE_MAX); });
    // The animation deletes itself when done, so repeated reveals leave nothing behind.
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void FeedbackScreen::onAppRating(int stars) {
    m_appStars->setRating(stars);
    m_appNote->setVisible(appRating() >= 1);

    // One star or five: the rating is not kept, it only leads to the store page.
    const QUrl store = InstallationSettings::url(InstallationSettings::iosStorePageUrl,
                                                 m_container.read(appEnvironmentProvider));
    // A URL the system cannot open at all is skipped silently. Only a failed open of an openable
    // URL is logged and shown. Either way the sheet then closes with false.
    if (SystemOpener::canOpen(store) && !SystemOpener::open(store)) {
        qDebug().noquote() << u"Apertura dello store non riuscita: "_s + store.toString();
        Snackbar::show(this, u"Impossibile aprire lo store in questo momento."_s, SnackbarKind::Error,
                       kMessageMs);
    }
    closeSheet(false);
}

QCoro::Task<> FeedbackScreen::submitSchoolFeedback() {
    // Before any school star, or while a send runs, a press does nothing.
    if (schoolRating() == 0 || m_save->isSaving()) co_return;
    // The page may be destroyed while the send is awaited; self turns null in that case.
    QPointer<FeedbackScreen> self(this);
    // The write reports success through this shared flag. It stays false when there is no profile
    // or the send throws.
    auto sent = std::make_shared<bool>(false);
    // Rating and comment are taken at press time. Later edits during the send do not change what
    // is stored.
    auto write = [&container = m_container, rating = schoolRating(), comment = m_comment->toPlainText(), sent,
                  id = m_feedbackId]() -> QCoro::Task<> {
        try {
            const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
            // Without a profile nothing is sent and there is nothing to say.
            if (!profile) co_return;
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            SchoolFeedback feedback = feedbackFrom(*profile, rating, comment);
            // The kept id wins over the fresh one, so a press after an unanswered send stores the
            // same feedback again.
            feedback.id = id.take(feedback.id);
            auto sending = id.send(service.submitSchoolFeedback(feedback), [] {});
            co_await std::move(sending);
            *sent = true;
        } catch (...) {
            logError(u"Invio del feedback non riuscito: "_s, std::current_exception());
            throw;
        }
    };
    auto sending = m_save->run(std::move(write));
    co_await std::move(sending);
    // The sheet closes only when the page still exists, its sheet is not already closing, and the
    // feedback was stored.
    if (!self || !self->isOpen() || !*sent) co_return;
    Snackbar::show(this, u"Grazie per il tuo prezioso feedback!"_s, SnackbarKind::Success, kMessageMs);
    closeSheet(true);
}

bool FeedbackScreen::isSending() const {
    return m_save->isSaving();
}

bool FeedbackScreen::isOpen() const {
    // A page that is not inside any sheet counts as open.
    const ModalOverlay* sheet = ModalOverlay::of(this);
    return !sheet || !sheet->isClosing();
}

void FeedbackScreen::closeSheet(bool sent) {
    // Without an enclosing sheet there is nothing to close and the call does nothing.
    if (auto* sheet = ModalOverlay::of(this)) sheet->closeWith(sent);
}
