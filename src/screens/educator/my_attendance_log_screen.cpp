#include "screens/educator/my_attendance_log_screen.h"

#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/italian_date.h"
#include "widgets/async_body.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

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

    auto* card = new ListTile(u"Timbratura in "_s + (entry ? u"Entrata"_s : u"Uscita"_s),
                              {ItalianDate::format(moment.date(), u"dd MMMM yyyy"_s)}, parent);
    card->setObjectName(u"attendanceCard"_s);
    card->setCornerRadius(16);
    card->setOutline(AppTheme::withOpacity(colour, 0.5));
    card->setLeadingIcon(entry ? MaterialIcons::login : MaterialIcons::logout, QColor::fromRgba(colour));
    card->titleLabel()->setObjectName(u"attendanceTitleLabel"_s);
    QLabel* day = card->subtitleLabels().constFirst();
    day->setObjectName(u"attendanceDateLabel"_s);
    day->setFont(AppTheme::font(TextStyle::body));
    auto* time =
        themedLabel(moment.toString(u"HH:mm"_s), AppTheme::font(TextStyle::headline), AppTheme::textDark);
    time->setObjectName(u"attendanceTimeLabel"_s);
    card->setTrailing(time);
    return card;
}

} // namespace

MyAttendanceLogScreen::MyAttendanceLogScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent) {
    PageScaffold scaffold(this, shortTitle, context);
    m_bar = scaffold.bar();
    // The provider's own errors and states, under the short title until the records arrive.
    m_body = new AsyncBody(
        context, myEducatorAttendanceProvider,
        [this](const std::optional<QList<AttendanceRecord>>& records) { return build(records); },
        {.errorPrefix = QString()}, this);
    scaffold.setBody(m_body);
}

QList<AttendanceRecord> MyAttendanceLogScreen::newestFirst(QList<AttendanceRecord> records) {
    std::stable_sort(
        records.begin(), records.end(),
        [](const AttendanceRecord& a, const AttendanceRecord& b) { return a.timestamp > b.timestamp; });
    return records;
}

QWidget* MyAttendanceLogScreen::build(const std::optional<QList<AttendanceRecord>>& records) {
    if (!records) {
        m_bar->setTitle(shortTitle);
        return centredText(u"Errore: educatore non loggato."_s, u"notSignedInLabel"_s, AppTheme::textDark);
    }
    m_bar->setTitle(listTitle);
    if (records->isEmpty())
        return centredText(u"Nessuna timbratura registrata."_s, u"noRecordsLabel"_s, AppTheme::textGrey,
                           true);
    return buildRecords(*records);
}

QWidget* MyAttendanceLogScreen::buildRecords(const QList<AttendanceRecord>& records) {
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 20, 20, 32);
    rows->setSpacing(0);
    for (const AttendanceRecord& record : newestFirst(records))
        rows->addWidget(recordCard(record, list));
    rows->addStretch(1);
    return scrollingColumn(list);
}
