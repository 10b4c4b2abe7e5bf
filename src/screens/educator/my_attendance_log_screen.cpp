#include "screens/educator/my_attendance_log_screen.h"

#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/async_body.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString shortTitle = u"Il mio registro"_s;
const QString listTitle = u"Il mio registro presenze"_s;

QLabel* centredText(const QString& text, const QString& name, QRgb colour, bool italic = false) {
    QFont font = AppTheme::font(TextStyle::bodyLarge);
    font.setItalic(italic);
    auto* label = wrappedLabel(text, font, colour);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* recordCard(const AttendanceRecord& record, QWidget* parent) {
    const bool entry = record.type == AttendanceType::entry;
    const QRgb colour = entry ? Palette::green500 : Palette::orange500;
    const QDateTime moment = record.timestamp.toLocalTime();

    auto* card = new QWidget(parent);
    card->setObjectName(u"attendanceCard"_s);
    Style::surface(card,
                   {.background = Qt::white, .radius = 16, .border = AppTheme::withOpacity(colour, 0.5)});
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* avatar = new QWidget(card);
    avatar->setFixedSize(44, 44);
    Style::surface(avatar, {.background = AppTheme::withOpacity(colour, 0.12), .radius = 22});
    auto* avatarLayout = new QHBoxLayout(avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarLayout->addWidget(
        new UniversalIcon(IconData::material(entry ? MaterialIcons::login : MaterialIcons::logout),
                          QColor::fromRgba(colour), 24, avatar),
        0, Qt::AlignCenter);
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = themedLabel(u"Timbratura in "_s + (entry ? u"Entrata"_s : u"Uscita"_s),
                              AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, card);
    title->setObjectName(u"attendanceTitleLabel"_s);
    texts->addWidget(title);
    auto* day = themedLabel(ItalianDate::format(moment.date(), u"dd MMMM yyyy"_s),
                            AppTheme::font(TextStyle::body), AppTheme::textGrey, card);
    day->setObjectName(u"attendanceDateLabel"_s);
    texts->addWidget(day);
    row->addLayout(texts, 1);
    auto* time = themedLabel(moment.toString(u"HH:mm"_s), AppTheme::font(TextStyle::headline),
                             AppTheme::textDark, card);
    time->setObjectName(u"attendanceTimeLabel"_s);
    row->addWidget(time);
    return card;
}

} // namespace

MyAttendanceLogScreen::MyAttendanceLogScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, shortTitle, context);
    m_bar = scaffold.bar();
    m_body = new AsyncBody(
        context, currentUserProfileProvider,
        [this](const std::optional<AppUser>& profile) { return build(profile); }, {}, this);
    scaffold.setBody(m_body);
}

QList<AttendanceRecord> MyAttendanceLogScreen::newestFirst(QList<AttendanceRecord> records) {
    std::stable_sort(
        records.begin(), records.end(),
        [](const AttendanceRecord& a, const AttendanceRecord& b) { return a.timestamp > b.timestamp; });
    return records;
}

QWidget* MyAttendanceLogScreen::build(const std::optional<AppUser>& profile) {
    m_bar->setTitle(shortTitle);
    if (!profile)
        return centredText(u"Errore: educatore non loggato."_s, u"notSignedInLabel"_s, AppTheme::textDark);
    // The records are the provider's own errors and states, under the short title until they arrive.
    return new AsyncBody(
        m_context, supabaseEducatorAttendanceProvider(profile->id),
        [this](const QList<AttendanceRecord>& records) { return logged(buildRecords(records)); },
        {.errorPrefix = QString(), .empty = [this] {
             return logged(centredText(u"Nessuna timbratura registrata."_s, u"noRecordsLabel"_s,
                                       AppTheme::textGrey, true));
         }});
}

QWidget* MyAttendanceLogScreen::logged(QWidget* view) {
    m_bar->setTitle(listTitle);
    return view;
}

QWidget* MyAttendanceLogScreen::buildRecords(const QList<AttendanceRecord>& records) {
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 20, 20, 32);
    rows->setSpacing(12);
    for (const AttendanceRecord& record : newestFirst(records))
        rows->addWidget(recordCard(record, list));
    rows->addStretch(1);
    return scrollingColumn(list);
}
