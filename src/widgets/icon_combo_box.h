#pragma once

// A drop-down drawn like the forms' text fields: its icon inside the box, before the value, and an arrow
// at the end.

#include <QComboBox>

class UniversalIcon;

class IconComboBox : public QComboBox {
    Q_OBJECT

public:
    IconComboBox(char32_t icon, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UniversalIcon* m_icon = nullptr;
    UniversalIcon* m_arrow = nullptr;
};
