/*
 * Builds the administrator's home screen and keeps it in step with the current school record. The
 * constructor lays out a collapsing header with the school-id chip and a tile grid, then listens
 * to currentSchoolTenantProvider. Each loaded school goes through showSchool, which shows or hides
 * the chip and hands the canteen flag to showTiles. showTiles rebuilds the grid only when that
 * flag changes, reusing existing tiles by tool id. makeTile wires each tile's click to the router
 * path and registers it with the tour under the same id, so tour steps and tiles share one key.
 */
#include "screens/admin/admin_dashboard.h"

#include "screens/admin/admin_home_tour.h"
#include "screens/admin/admin_tile.h"
#include "screens/admin/admin_tools.h"
#include "screens/admin/school_id_chip.h"
#include "screens/shared/shell/home_header_actions.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/collapsing_header.h"
#include "widgets/page_scaffold.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/tile_grid.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AdminDashboard::AdminDashboard(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    m_tour = new TourHost(this);
    m_header = new CollapsingHeader(u"Area Responsabile"_s);
    PageScaffold scaffold(this, QString(), context, {.backArrow = false, .collapsingHeader = m_header});
    m_header->setOverline(u"Pannello di Controllo"_s);
    m_header->setHeights(180, 56);
    m_header->setGradient(AppTheme::color(Palette::petrolDark), AppTheme::color(Palette::petrolLight));
    m_header->setBottomRadius(24);
    // "Tutorial" starts again from the first step, even while a tour runs.
    addHomeHeaderActions(m_header, this, m_context, {.tutorial = [this] {
                             // The tour gets whether the "mensa" tile is shown now, so its steps
                             // match the tiles actually on screen.
                             m_tour->start(adminHomeTourSteps(m_tiles.contains(u"mensa"_s)));
                         }});
    m_chip = new SchoolIdChip(m_header);
    m_chip->setObjectName(u"schoolIdChip"_s);
    // Stays hidden until a school with a non-empty id arrives.
    m_chip->hide();
    connect(m_chip, &SchoolIdChip::clicked, this, &AdminDashboard::copySchoolId);
    m_header->setFooter(m_chip);

    auto* content = new QWidget;
    auto* body = columnLayout(content, 16, {20, 24, 20, 40});
    body->addWidget(themedLabel(u"Strumenti di Gestione"_s, AppTheme::font(TextStyle::title),
                                AppTheme::textDark, content));
    // As many columns as fit: two in a narrow window, every tile in two rows on a laptop screen.
    m_grid = new TileGrid({.minTileWidth = 130, .spacing = 16}, content);
    m_grid->setObjectName(u"adminTileGrid"_s);
    body->addWidget(m_grid);
    body->addStretch(1);
    scaffold.setBody(scaffold.scrollingBody(content));

    // The grid is filled before any school is known; since m_shownCanteen starts empty, this first
    // call always builds the tiles.
    showSchool(std::nullopt);
    context.container().listen(
        currentSchoolTenantProvider, this,
        [this](const state::AsyncValue<std::optional<SchoolTenant>>& school) {
            // While reloading, or after a failed reload, the last school stays.
            if (school.hasValue() && !school.isLoading()) showSchool(school.value());
        },
        true);
}

AdminDashboard::~AdminDashboard() = default;

QList<AdminTile*> AdminDashboard::tiles() const {
    QList<AdminTile*> ordered;
    // qobject_cast skips any grid widget that is not an AdminTile, so only tiles are returned.
    for (QWidget* widget : m_grid->tiles())
        if (auto* tile = qobject_cast<AdminTile*>(widget)) ordered.append(tile);
    return ordered;
}

void AdminDashboard::showSchool(const std::optional<SchoolTenant>& school) {
    // A school whose id is empty hides the chip just as a missing school does.
    const bool withId = school && !school->id.isEmpty();
    if (withId) m_chip->setSchoolId(school->id);
    m_chip->setVisible(withId);
    showTiles(!school || school->canteenEnabled); // no school yet: the canteen shows, as for a new school
}

void AdminDashboard::showTiles(bool withCanteen) {
    // The same flag again does nothing: a reload that keeps the canteen setting leaves every tile
    // untouched.
    if (m_shownCanteen == withCanteen) return;
    m_shownCanteen = withCanteen;
    // Only the tiles that come or go change: the others (a tour's highlight, the keyboard focus) stay.
    QList<QWidget*> shown;
    QHash<QString, AdminTile*> kept;
    for (const AdminTool& tool : shownAdminTools(withCanteen)) {
        // take() removes each reused tile from m_tiles. After the loop, only tiles that left the
        // list remain there. For example, turning the canteen off leaves just "mensa" behind.
        AdminTile* tile = m_tiles.take(tool.id);
        if (!tile) tile = makeTile(tool);
        kept.insert(tool.id, tile);
        shown.append(tile);
    }
    m_grid->setTiles(shown);
    // These tiles are no longer in the grid; deleteLater frees them from the event loop rather
    // than inside this call.
    for (AdminTile* gone : std::as_const(m_tiles))
        gone->deleteLater();
    m_tiles = kept;
}

AdminTile* AdminDashboard::makeTile(const AdminTool& tool) {
    auto* tile = new AdminTile(tool.icon, tool.label, tool.accent, m_grid);
    tile->setObjectName(tool.id + u"Tile"_s);
    // The path is copied into the lambda so the click never reads the AdminTool after this call
    // returns.
    const QString path = tool.path;
    connect(tile, &AdminTile::clicked, this, [this, path] { m_context.push(path); });
    // Attached under the tool id, the key the tour steps use to find their target.
    m_tour->attach(tool.id, tile);
    return tile;
}

void AdminDashboard::copySchoolId() {
    // Copies the id the chip currently shows, which is the last school loaded.
    QGuiApplication::clipboard()->setText(m_chip->schoolId());
    Snackbar::show(this, u"ID Scuola copiato negli appunti"_s);
}
