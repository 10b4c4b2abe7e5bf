/*
 * Lays out the grid's tiles through its own QLayout, which the grid owns and feeds. The layout
 * keeps its own list of items, picks a column count from the width, and places tiles row by row,
 * each row as tall as its tallest tile. heightForWidth and setGeometry run the same arrange pass,
 * the first only measuring, so the measured height and the placed one agree. Items whose widget is
 * hidden report empty and take no cell. TileGrid parents and shows the tiles it is given, and
 * setTiles reorders the existing items rather than rebuilding them.
 */
#include "widgets/tile_grid.h"

#include <QAbstractButton>
#include <QLayout>
#include <QWidgetItem>

class TileGridLayout : public QLayout {
public:
    TileGridLayout(TileGrid::Options options, QWidget* parent)
        : QLayout(parent)
        , m_options(options) {
        setContentsMargins(0, 0, 0, 0);
    }
    // Deletes only the layout items; the tile widgets are children of the grid and stay with it.
    ~TileGridLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value gives nullptr past the end, which ends a walk over the items with itemAt.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= m_items.size()) return nullptr;
        return m_items.takeAt(index);
    }
    // The grid takes extra width only; its height always comes from heightForWidth.
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    // Wide enough for minColumns (or fewer when there are fewer tiles) of the widest tile's
    // minimum width, plus the gaps: 3 tiles, minColumns 2, widest 100, spacing 16 give 2*100+16 =
    // 216. The height is 0 because heightForWidth supplies the real one.
    QSize minimumSize() const override {
        int widest = 0;
        for (const QLayoutItem* item : shown())
            widest = qMax(widest, item->minimumSize().width());
        const int columns = qMin(m_options.minColumns, qMax(1, int(shown().size())));
        return {columns * widest + (columns - 1) * m_options.spacing, 0};
    }
    // With the defaults this prefers 2*140+16 = 296 wide, and the height that width needs.
    QSize sizeHint() const override {
        const int columns = qMin(m_options.minColumns, qMax(1, int(shown().size())));
        const int width = columns * m_options.minTileWidth + (columns - 1) * m_options.spacing;
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, false);
    }

    // Moves the widgets' items into the order of `widgets`; items of other widgets are dropped.
    void reorder(const QList<QWidget*>& widgets) {
        // Each listed widget keeps its existing item or gets a new QWidgetItem. Whatever is left
        // in m_items afterwards belongs to unlisted widgets, and only those items are deleted.
        QList<QLayoutItem*> ordered;
        for (QWidget* widget : widgets) {
            QLayoutItem* found = nullptr;
            for (QLayoutItem* item : std::as_const(m_items))
                if (item->widget() == widget) found = item;
            ordered.append(found ? found : new QWidgetItem(widget));
            m_items.removeOne(found);
        }
        qDeleteAll(m_items);
        m_items = ordered;
        // Drops cached sizes so the parent layout asks for the height and geometry again.
        invalidate();
    }

    // Columns that fit at minTileWidth, at least minColumns, never more than the shown tiles, and
    // never fewer than 1. Adding one spacing covers the n-1 gaps: width 600, tile 140, spacing 16
    // gives 616/156 = 3, and 2 tiles cap that at 2. The inner qMax avoids dividing by zero.
    int columnsFor(int width) const {
        const int tiles = int(shown().size());
        const int fit = (width + m_options.spacing) / qMax(1, m_options.minTileWidth + m_options.spacing);
        return qMax(1, qMin(qMax(fit, m_options.minColumns), qMax(1, tiles)));
    }

private:
    QList<QLayoutItem*> shown() const {
        QList<QLayoutItem*> items;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) items.append(item);
        return items;
    }

    // The tile's height at its column's width, for tiles whose height follows their width.
    static int tileHeight(const QLayoutItem* item, int width) {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }

    // Places the tiles in `rect` (or only measures) and returns the height they take.
    int arrange(const QRect& rect, bool dryRun) const {
        const QList<QLayoutItem*> items = shown();
        if (items.isEmpty()) return 0;
        const int columns = columnsFor(rect.width());
        const int spacing = m_options.spacing;
        // The width left for tiles once the gaps are taken out, held at 0 when the rect is
        // narrower than the gaps.
        const int room = qMax(0, rect.width() - (columns - 1) * spacing);
        int y = rect.y();
        // Rows of `columns` tiles; a short last row keeps the same column widths rather than
        // spreading out.
        for (int first = 0; first < items.size(); first += columns) {
            const int last = qMin(int(items.size()), first + columns);
            int rowHeight = 0;
            // Column edges from the shared room, so that rounding never leaves the right edge ragged.
            for (int i = first; i < last; ++i) {
                const int column = i - first;
                // Each width is the difference between two rounded edges, so the widths add up to
                // exactly room: room 100 over 3 columns gives edges 0, 33, 66, 100 and widths 33,
                // 33, 34.
                const int width = room * (column + 1) / columns - room * column / columns;
                rowHeight = qMax(rowHeight, tileHeight(items[i], width));
            }
            if (!dryRun) {
                for (int i = first; i < last; ++i) {
                    const int column = i - first;
                    const int left = rect.x() + room * column / columns + column * spacing;
                    const int width = room * (column + 1) / columns - room * column / columns;
                    // Every tile in a row is given the row's height, not its own.
                    items[i]->setGeometry(QRect(left, y, width, rowHeight));
                }
            }
            y += rowHeight + spacing;
        }
        // Every row adds a spacing and the last one is taken back: two rows of 50 with spacing 16
        // give 116.
        return y - spacing - rect.y();
    }

    TileGrid::Options m_options;
    QList<QLayoutItem*> m_items;
};

// Given the grid as parent, the layout becomes the grid's layout. The height-for-width flag makes
// the grid's parent layout ask its heightForWidth.
TileGrid::TileGrid(Options options, QWidget* parent)
    : QWidget(parent)
    , m_layout(new TileGridLayout(options, this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::setUpTile(QAbstractButton* tile, const QString& title) {
    tile->setText(title);
    // The accessible name is the title, so a screen reader reads what the tile shows.
    tile->setAccessibleName(title);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    tile->setSizePolicy(policy);
}

// show is needed because a widget reparented under a visible parent stays hidden, and a hidden
// tile counts as empty to the layout.
void TileGrid::addTile(QWidget* tile) {
    tile->setParent(this);
    m_layout->addWidget(tile);
    tile->show();
}

void TileGrid::setTiles(const QList<QWidget*>& tiles) {
    // Taken before reorder, which drops the items of tiles that are left out.
    const QList<QWidget*> before = this->tiles();
    for (QWidget* tile : tiles) {
        // Only tiles from elsewhere are reparented; those already here are left untouched.
        if (tile->parentWidget() != this) tile->setParent(this);
    }
    m_layout->reorder(tiles);
    // Tiles that were left out stay children of the grid, but hidden.
    for (QWidget* tile : before)
        if (!tiles.contains(tile)) tile->hide();
    // Tab order follows the reading order.
    for (int i = 1; i < tiles.size(); ++i)
        QWidget::setTabOrder(tiles[i - 1], tiles[i]);
    // A newly parented tile is hidden until shown, and the layout would skip it.
    for (QWidget* tile : tiles)
        tile->show();
}

// The widgets come back in the layout's order, which is the order last given.
QList<QWidget*> TileGrid::tiles() const {
    QList<QWidget*> widgets;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget* widget = m_layout->itemAt(i)->widget()) widgets.append(widget);
    return widgets;
}

int TileGrid::columnsFor(int width) const {
    return m_layout->columnsFor(width);
}
