#pragma once

// The scrolling list of a chat room, anchored at its bottom: the newest message stands at the bottom
// (a short list sits low, with the free space above it), the list opens showing the bottom, and while
// the user is at the bottom every new message keeps it there. Once the user scrolls up, the view stays
// where it is.

#include <QListView>

class ChatMessageList : public QListView {
    Q_OBJECT

public:
    explicit ChatMessageList(QWidget* parent = nullptr);

    bool isFollowingBottom() const { return m_followBottom; }
    // The free space kept above a list shorter than the view.
    int topGap() const { return viewportMargins().top(); }

protected:
    void updateGeometries() override;

private:
    void followScroll(int value);

    bool m_followBottom = true;
    bool m_anchoring = false;
};
