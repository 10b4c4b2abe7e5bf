#pragma once

// An icon, a title and a line of text, centred: what a list shows when it has nothing.

#include "widgets/universal_icon.h"

#include <QWidget>

class QLabel;

class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const IconData& icon, const QString& title, const QString& text = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString text() const;

private:
    QLabel* m_title;
    QLabel* m_text;
};

// A list's empty view with a Material icon, named `objectName` for tests (an empty `text`: the title alone).
//
//   .empty = [] { return emptyState(MaterialIcons::face, u"Nessun bambino"_s, {}, u"noChildrenState"_s); }
EmptyState* emptyState(char32_t icon, const QString& title, const QString& text, const QString& objectName);
