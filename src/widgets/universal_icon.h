#pragma once

// Draws either a glyph of the bundled Material icon font or an emoji, so that a record can carry
// either as its picture. An icon whose font family is "Emoji" is an emoji by its Unicode scalar value.

#include "models/icon_descriptor.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <optional>

struct IconData {
    char32_t codePoint = 0;
    QString fontFamily;  // "MaterialIcons" for the icon font, "Emoji" for an emoji
    QString fontPackage; // kept for stored records; not used for drawing

    static IconData material(char32_t codePoint);
    static IconData emoji(char32_t codePoint);
    // The first character of `text` (surrogate pairs joined) as an emoji.
    static IconData emoji(const QString& text);
    // A stored glyph (a class's icon): an emoji when its family says so, else a glyph of the icon font.
    static IconData from(const IconDescriptor& stored);

    bool isEmoji() const;
    bool isNull() const { return codePoint == 0; }
    // The character of the code point (one QChar or a surrogate pair).
    QString glyph() const;
    friend bool operator==(const IconData&, const IconData&) = default;
};

class UniversalIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal defaultSize = 24;
    // Ancestors may set this dynamic property (a number) as the size of icons inside them.
    static constexpr const char* iconThemeSizeProperty = "iconThemeSize";

    explicit UniversalIcon(IconData icon, std::optional<QColor> color = std::nullopt,
                           std::optional<qreal> size = std::nullopt, QWidget* parent = nullptr);

    void setIcon(const IconData& icon);
    void setColor(std::optional<QColor> color);
    void setIconSize(std::optional<qreal> size);
    IconData icon() const { return m_icon; }

    // The size in use: the given one, else the nearest ancestor's iconThemeSize, else 24.
    qreal resolvedSize() const;
    // Emoji are drawn at 0.85 of the size; icon glyphs fill it.
    qreal glyphPixelSize() const;
    // The colour in use (never applied to emoji).
    QColor resolvedColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Drawing helpers for places that need an icon without a widget (buttons, list delegates).
    static void paint(QPainter& painter, const QRectF& box, const IconData& icon, const QColor& color);
    static QPixmap pixmap(const IconData& icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
    static QIcon toIcon(char32_t materialCodePoint, const QColor& color, int size = 24);
    static QIcon toIcon(const IconData& icon, const QColor& color, int size = 24);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    IconData m_icon;
    std::optional<QColor> m_color;
    std::optional<qreal> m_size;
};
