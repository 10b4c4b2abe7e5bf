#pragma once

// A grid of equal tiles that flows into as many columns as fit a minimum tile width: two columns in a
// narrow window, a single row of them in a wide one. Every tile is as wide as its column and as tall as
// its own heightForWidth (or its size hint's height); a row is as tall as its tallest tile. The grid never
// has more columns than tiles, so a short set of tiles spreads over the whole width. Tiles keep the
// reading order they are given, which is also the tab order.
//
//   auto* grid = new TileGrid({.minTileWidth = 140, .spacing = 16}, parent);
//   for (const AdminTool& tool : tools) grid->addTile(new AdminTile(…));

#include <QList>
#include <QWidget>

class QAbstractButton;
class TileGridLayout;

class TileGrid : public QWidget {
    Q_OBJECT

public:
    struct Options {
        int minTileWidth = 140;
        // Between columns and between rows.
        int spacing = 16;
        // Kept however narrow the grid gets (tiles then shrink below minTileWidth).
        int minColumns = 2;
    };

    explicit TileGrid(Options options, QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    // A button made to be a tile: it reads `title`, takes the pointer's and the keyboard's presses, and is
    // as wide as its column and as tall as its heightForWidth.
    static void setUpTile(QAbstractButton* tile, const QString& title);
    // Shows exactly `tiles`, in this order: tiles already in the grid stay where they are in the widget
    // tree (no rebuild, focus kept), new ones are added, and ones left out are taken out of the grid (the
    // caller deletes or keeps them).
    void setTiles(const QList<QWidget*>& tiles);
    QList<QWidget*> tiles() const;

    // The columns used at `width`; columns() for the grid's own width.
    int columnsFor(int width) const;
    int columns() const { return columnsFor(width()); }

private:
    TileGridLayout* m_layout;
};
