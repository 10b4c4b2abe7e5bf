/*
 * Builds the live attendance card. A heading row holds a sensor icon, the title and a green "LIVE"
 * badge, over two equal grey tiles for children and educators. tile creates each tile and writes
 * its count and total labels back through reference parameters, which is how the member pointers
 * get set. setCounts fills those labels and copies them into each tile's accessible description.
 * The constructor ends with setCounts of zeros, so the figures are never blank.
 */
#include "screens/admin/attendance_summary_card.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/premium_card.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AttendanceSummaryCard::AttendanceSummaryCard(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"attendanceSummaryCard"_s);
    auto* content = new QWidget;
    auto* column = columnLayout(content, 12, {16, 14, 16, 14});

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new UniversalIcon(IconData::material(MaterialIcons::sensors),
                                        AppTheme::color(Palette::green500), 20, content));
    auto* title = themedLabel(u"PRESENZE IN STRUTTURA ORA"_s,
                              AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textDark, content);
    title->setObjectName(u"summaryTitleLabel"_s);
    header->addWidget(title, 1);
    auto* live =
        themedLabel(u"LIVE"_s, AppTheme::font(TextStyle::caption, QFont::Bold), QColor(Qt::white), content);
    live->setObjectName(u"liveLabel"_s);
    Style::surface(live, {.background = AppTheme::color(Palette::green500),
                          .radius = 8,
                          .text = QColor(Qt::white),
                          .padding = {8, 2, 8, 2}});
    header->addWidget(live);
    column->addLayout(header);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    // The tiles must be built before setCounts runs. Building them is what sets m_childrenCount
    // and the other label pointers, which start null.
    tiles->addWidget(tile(u"Alunni"_s, u"childrenTile"_s, m_childrenCount, m_childrenTotal), 1);
    tiles->addWidget(tile(u"Educatori"_s, u"educatorsTile"_s, m_educatorsCount, m_educatorsTotal), 1);
    column->addLayout(tiles);

    // A card, not a ListTile: two counter tiles under a live heading, no row.
    auto* card = new PremiumCard(content, this);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(card);
    // Shows "0" with " / 0 iscritti" and "0" with " / 0 totali" until the first real counts are
    // set.
    setCounts(0, 0, 0, 0);
}

// count and total are references to the card's own pointer fields, so the labels made here are
// stored straight into them.
QWidget* AttendanceSummaryCard::tile(const QString& title, const QString& name, QLabel*& count,
                                     QLabel*& total) {
    auto* box = new QWidget;
    box->setObjectName(name);
    Style::surface(box, {.background = AppTheme::color(Palette::grey100), .radius = 12});
    auto* column = columnLayout(box, 4, {12, 10, 12, 10});
    column->addWidget(
        themedLabel(title, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textGrey, box));
    auto* figures = new QHBoxLayout;
    figures->setSpacing(0);
    // The count uses the large display font and the total sits beside it in body text. Both are
    // bottom-aligned, so " / 12 iscritti" lines up along the count's lower edge.
    count = themedLabel(QString(), AppTheme::font(TextStyle::display), AppTheme::textDark, box);
    count->setObjectName(name + u"Count"_s);
    total = themedLabel(QString(), AppTheme::font(TextStyle::body), AppTheme::textGrey, box);
    total->setObjectName(name + u"Total"_s);
    figures->addWidget(count, 0, Qt::AlignBottom);
    // Stretch 1 on the total takes the spare width, keeping the pair at the tile's left.
    figures->addWidget(total, 1, Qt::AlignBottom);
    column->addLayout(figures);
    // Read as one sentence: "Alunni: 3 / 12 iscritti".
    box->setAccessibleName(title);
    return box;
}

// The numbers are shown as given. Nothing checks that a present count stays within its total.
void AttendanceSummaryCard::setCounts(int presentChildren, int children, int presentEducators,
                                      int educators) {
    m_childrenCount->setText(QString::number(presentChildren));
    m_childrenTotal->setText(u" / %1 iscritti"_s.arg(children));
    m_educatorsCount->setText(QString::number(presentEducators));
    m_educatorsTotal->setText(u" / %1 totali"_s.arg(educators));
    // The count label's parent is its tile, whose accessible name is the title. For 3 of 12
    // children the tile reads "Alunni" with the description "3 / 12 iscritti".
    m_childrenCount->parentWidget()->setAccessibleDescription(m_childrenCount->text() +
                                                              m_childrenTotal->text());
    m_educatorsCount->parentWidget()->setAccessibleDescription(m_educatorsCount->text() +
                                                               m_educatorsTotal->text());
}
