#pragma once

// Content made only when it comes near the visible part of the scroll area it sits in (within one screen
// of it), standing in meanwhile with an estimated height: the part of a long page that nobody scrolled to
// (the rows of a card far below) holds no widget. Outside any scroll area it is made when first shown.
//
//   auto* rows = new BuiltWhenNear([=] { return makeRows(meals); }, meals.size() * rowHeight, card);
//   if (firstScreen) rows->build(); // at once, like the rows a person sees on opening

#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

class BuiltWhenNear : public QWidget {
    Q_OBJECT

public:
    BuiltWhenNear(std::function<QWidget*()> make, int estimatedHeight, QWidget* parent = nullptr);

    bool isBuilt() const { return m_content != nullptr; }
    // The content once made; null before.
    QWidget* content() const { return m_content; }
    // Makes the content now, if not made yet.
    void build();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildIfNear();

    std::function<QWidget*()> m_make;
    QWidget* m_content = nullptr;
    QPointer<QScrollArea> m_watched;
};
