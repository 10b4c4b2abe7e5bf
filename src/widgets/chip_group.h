#pragma once

// Choice chips (one selected) and filter chips (any number selected), laid out in a flow layout.

#include "widgets/universal_icon.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariant>
#include <QWidget>

class FlowLayout;

class Chip : public QAbstractButton {
    Q_OBJECT

public:
    explicit Chip(const QString& text, QWidget* parent = nullptr);

    void setIconData(const IconData& icon);
    // Fill of a selected chip (the theme's primary by default).
    void setSelectedColor(const QColor& color);
    void setValue(const QVariant& value) { m_value = value; }
    QVariant value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconData m_icon;
    QColor m_selected;
    QVariant m_value;
};

class ChipGroup : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Choice, Filter };

    explicit ChipGroup(Mode mode, QWidget* parent = nullptr);

    Chip* addChip(const QString& text, const QVariant& value, const IconData& icon = {},
                  const QColor& selectedColor = QColor());
    void clear();
    QList<Chip*> chips() const { return m_chips; }
    Chip* chipFor(const QVariant& value) const;

    // Choice: whether tapping the selected chip clears the selection (off by default).
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }

    QVariant selectedValue() const;      // choice chips; invalid when none
    QVariantList selectedValues() const; // filter chips, in chip order
    void setSelectedValue(const QVariant& value);
    void setSelectedValues(const QVariantList& values);

Q_SIGNALS:
    // Emitted on user taps and on programmatic changes.
    void selectionChanged();

private:
    void onToggled(Chip* chip, bool checked);

    Mode m_mode;
    FlowLayout* m_layout;
    QList<Chip*> m_chips;
    bool m_allowEmpty = false;
    bool m_updating = false;
};
