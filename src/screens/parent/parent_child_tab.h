#pragma once

// One child's tab of the parents' home, in one scrolling column: the warnings of the child's fees that
// have fallen due, the child's card, and the tiles ("Il tuo Bambino", "La Scuola", the two wide ones).
// The tab only lays them out; the home decides what a tile does (tileClicked with the tile's id: "qr",
// "mensa", "diario", "armadietto", "avvisi", "documenti", "calendario", "presenze", "chat", "storico",
// "colloqui", "rette").

#include "models/child_profile.h"
#include "models/school_class.h"
#include "models/school_fee.h"
#include "services/rules/fee_banners.h"
#include "widgets/searchable_list.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class FeeBannerView;
class ParentTile;
class QScrollArea;

class ParentChildTab : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool canteenEnabled = true;
        bool unread = false;
        QDate today;
    };

    ParentChildTab(const ChildProfile& child, const QList<SchoolFee>& fees, const QList<SchoolClass>& classes,
                   Options options, QWidget* parent = nullptr);

    const ChildProfile& child() const { return m_child; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The tile with that id, null when the tab does not offer it.
    ParentTile* tile(const QString& id) const { return m_tiles.value(id); }
    QList<ParentTile*> tiles() const;
    QList<FeeBannerView*> banners() const;
    void setUnread(bool unread);

Q_SIGNALS:
    void tileClicked(const QString& id);

private:
    ParentTile* addTile(const QString& id, QWidget* parent);

    ChildProfile m_child;
    QScrollArea* m_scroll = nullptr;
    SearchableList<feeBanner::FeeBanner>* m_banners = nullptr;
    QHash<QString, ParentTile*> m_tiles;
    QList<QString> m_order;
};
