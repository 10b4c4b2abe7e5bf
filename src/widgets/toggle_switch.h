#pragma once

// An on/off switch: a rounded track with a round thumb that slides to the right when on. It is a
// checkable button, so clicks, the space key, `toggled` and screen readers work as for any button;
// name it with setAccessibleName (the thing it switches, e.g. "Sabato"). Follow `toggled`, never
// `clicked`: an assistive technology's toggle action changes the state without a click.
//
//   auto* open = new ToggleSwitch(card);
//   open->setAccentColour(AppTheme::color(Palette::orange500));
//   connect(open, &ToggleSwitch::toggled, this, [this](bool on) { … });

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int slideMs = 150;

    explicit ToggleSwitch(QWidget* parent = nullptr);

    // The thumb's colour when on (the track takes it at half strength); the theme's primary at first.
    void setAccentColour(const QColor& colour);
    QColor accentColour() const { return m_accent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slide(bool on);

    QColor m_accent;
    qreal m_position = 0; // 0 = off, 1 = on
    QVariantAnimation* m_animation;
};
