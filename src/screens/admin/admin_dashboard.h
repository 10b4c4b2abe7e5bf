#pragma once

// The administrator's home ("/admin"): a collapsing header with the school's id (copied on a click), the
// grid of management tiles ("Mensa" only while the canteen is on), "Esci", and a spoken tour of the
// tiles. It reads only the school record and keeps the last one loaded while it reloads or fails.

#include "models/school_tenant.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class AdminTile;
struct AdminTool;
class CollapsingHeader;
class SchoolIdChip;
class TileGrid;
class TourHost;

class AdminDashboard : public QWidget {
    Q_OBJECT

public:
    explicit AdminDashboard(const ScreenContext& context, QWidget* parent = nullptr);
    ~AdminDashboard() override;

    // The tile of a tool id ("approvazioni" … "feedbacks"); null for "mensa" while it is hidden.
    AdminTile* tile(const QString& id) const { return m_tiles.value(id); }
    // Tiles in the grid's reading order.
    QList<AdminTile*> tiles() const;
    SchoolIdChip* schoolIdChip() const { return m_chip; }

private:
    void showSchool(const std::optional<SchoolTenant>& school);
    void showTiles(bool canteenEnabled);
    AdminTile* makeTile(const AdminTool& tool);
    void copySchoolId();

    ScreenContext m_context;
    CollapsingHeader* m_header = nullptr;
    SchoolIdChip* m_chip = nullptr;
    TileGrid* m_grid = nullptr;
    QHash<QString, AdminTile*> m_tiles;
    std::optional<bool> m_shownCanteen;
    TourHost* m_tour = nullptr;
};
