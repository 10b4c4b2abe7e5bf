#include "screens/parent/parent_child_tab.h"

#include "screens/parent/fee_banner_view.h"
#include "screens/parent/parent_child_card.h"
#include "screens/parent/parent_tile.h"
#include "services/rules/fee_banners.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"
#include "widgets/tile_grid.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TileSpec {
    const char* id;
    char32_t icon;
    QString title;
    QString subtitle;
    QRgb from;
    QRgb to;
    ParentTile::Shape shape = ParentTile::Shape::square;
};

const TileSpec& spec(const QString& id) {
    using Shape = ParentTile::Shape;
    static const QList<TileSpec> specs{
        {"qr", MaterialIcons::qr_code_scanner, u"Scanner QR"_s, u"Ingresso / Uscita"_s, Palette::blue500,
         Palette::blue800},
        {"mensa", MaterialIcons::restaurant_menu, u"Mensa"_s, u"Menu e Prenota"_s, Palette::orange400,
         Palette::deepOrange500},
        {"diario", MaterialIcons::menu_book, u"Diario"_s, u"Attività svolte"_s, Palette::purple500,
         Palette::purple700},
        {"armadietto", MaterialIcons::backpack, u"Armadietto"_s, u"Cosa serve?"_s, Palette::teal500,
         Palette::teal700},
        {"avvisi", MaterialIcons::campaign, u"Avvisi"_s, u"Comunicazioni"_s, Palette::red500,
         Palette::pink500},
        {"documenti", MaterialIcons::folder_open, u"Documenti"_s, u"File e Moduli"_s, Palette::indigo500,
         Palette::indigo700},
        {"calendario", MaterialIcons::event_note, u"Calendario"_s, u"Aperture e Orari"_s, Palette::green500,
         Palette::green700},
        {"presenze", MaterialIcons::how_to_reg, u"Presenze"_s, u"Assenze e Storico"_s, Palette::cyan400,
         Palette::blue600},
        {"chat", MaterialIcons::chat_bubble, u"Messaggistica"_s, u"Chat scuola"_s, Palette::pinkA200,
         Palette::purple900},
        {"storico", MaterialIcons::history_edu, u"Calendario Storico"_s, u"Eventi passati"_s,
         Palette::brown500, Palette::blueGrey700},
        {"colloqui", MaterialIcons::event_available, u"Colloqui & Appuntamenti"_s, u"Prenota un colloquio"_s,
         Palette::purpleA200, Palette::indigo500, Shape::wide},
        {"rette", MaterialIcons::account_balance_wallet, u"Rette Scolastiche"_s, u"Pagamenti e scadenze"_s,
         Palette::green600, Palette::teal700, Shape::wide},
    };
    for (const TileSpec& s : specs)
        if (id == QLatin1String(s.id)) return s;
    Q_UNREACHABLE();
}

QLabel* childTabHeading(const QString& text, QWidget* parent) {
    auto* label = themedLabel(text, AppTheme::font(TextStyle::title), AppTheme::textDark, parent);
    label->setObjectName(u"sectionHeading"_s);
    return label;
}

TileGrid* grid(QWidget* parent) {
    return new TileGrid({.minTileWidth = 150, .spacing = 16}, parent);
}

} // namespace

ParentChildTab::ParentChildTab(const ChildProfile& child, const QList<SchoolFee>& fees,
                               const QList<SchoolClass>& classes, Options options, QWidget* parent)
    : QWidget(parent)
    , m_child(child) {
    setObjectName(u"parentChildTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* column = columnLayout(content, 16, {24, 24, 24, 24});

    m_banners = new SearchableList<feeBanner::FeeBanner>(
        {.id = [](const feeBanner::FeeBanner& banner) { return banner.feeId; },
         .makeRow = [](const feeBanner::FeeBanner& banner) -> QWidget* { return new FeeBannerView(banner); },
         .look = {.spacing = 16}},
        content);
    m_banners->setObjectName(u"feeBannerList"_s);
    m_banners->setItems(feeBanner::bannersFor(fees, child.id, options.today));
    // No fees due: no room kept for them above the card.
    m_banners->setVisible(!m_banners->items().isEmpty());
    column->addWidget(m_banners);
    column->addWidget(new ParentChildCard(child, classes, content));

    column->addWidget(childTabHeading(u"Il tuo Bambino"_s, content));
    TileGrid* own = grid(content);
    own->setObjectName(u"childTileGrid"_s);
    QStringList ownTiles{u"qr"_s};
    if (options.canteenEnabled) ownTiles.append(u"mensa"_s);
    ownTiles += {u"diario"_s, u"armadietto"_s};
    for (const QString& id : ownTiles)
        own->addTile(addTile(id, own));
    column->addWidget(own);

    column->addWidget(childTabHeading(u"La Scuola"_s, content));
    TileGrid* school = grid(content);
    school->setObjectName(u"schoolTileGrid"_s);
    for (const QString& id :
         {u"avvisi"_s, u"documenti"_s, u"calendario"_s, u"presenze"_s, u"chat"_s, u"storico"_s})
        school->addTile(addTile(id, school));
    column->addWidget(school);

    column->addWidget(addTile(u"colloqui"_s, content));
    column->addWidget(addTile(u"rette"_s, content));
    column->addSpacing(80);
    column->addStretch(1);

    setUnread(options.unread);
    m_scroll = scrollingColumn(content, readableColumnWidth, this);
    outer->addWidget(m_scroll);
}

ParentTile* ParentChildTab::addTile(const QString& id, QWidget* parent) {
    const TileSpec& s = spec(id);
    auto* tile = new ParentTile(s.icon, s.title, s.subtitle, s.from, s.to, s.shape, parent);
    tile->setObjectName(id + u"Tile"_s);
    connect(tile, &QAbstractButton::clicked, this, [this, id] { Q_EMIT tileClicked(id); });
    m_tiles.insert(id, tile);
    m_order.append(id);
    return tile;
}

QList<ParentTile*> ParentChildTab::tiles() const {
    QList<ParentTile*> found;
    for (const QString& id : m_order)
        found.append(m_tiles.value(id));
    return found;
}

QList<FeeBannerView*> ParentChildTab::banners() const {
    QList<FeeBannerView*> shown;
    for (const feeBanner::FeeBanner& banner : m_banners->items())
        if (QWidget* row = m_banners->rowFor(banner.feeId)) shown.append(static_cast<FeeBannerView*>(row));
    return shown;
}

void ParentChildTab::setUnread(bool unread) {
    if (ParentTile* chat = tile(u"chat"_s)) chat->setUnread(unread);
}
