#pragma once

// The "⋮" of a row or a bar: an icon button that opens a menu of actions, each with its own icon, the
// icon's colour and, for the action that wants attention, bold text. The button's tooltip is its
// accessible name.
//
//   auto* more = new MenuButton(u"Azioni"_s, Palette::grey600, row);
//   more->addEntry(u"Modifica Dati"_s, MaterialIcons::edit, Palette::blueGrey500, [this] { … });

#include <QColor>
#include <QToolButton>
#include <functional>

class QAction;
class QMenu;

class MenuButton : public QToolButton {
    Q_OBJECT

public:
    MenuButton(const QString& name, const QColor& colour, QWidget* parent = nullptr, int iconSize = 24,
               char32_t icon = 0); // 0: the vertical three dots

    // The action named `label`; `run` is called once the menu has closed.
    QAction* addEntry(const QString& label, char32_t icon, const QColor& colour, std::function<void()> run,
                      bool bold = false);
    QMenu* entries() const { return m_menu; }
    // The entry with that text, if any (for tests and keyboard users' scripts).
    QAction* entry(const QString& label) const;

private:
    QMenu* m_menu;
};
