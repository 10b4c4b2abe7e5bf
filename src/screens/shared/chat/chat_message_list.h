#pragma once

// The scrolling list of a chat room, anchored at its bottom: the newest message stands at the bottom
// (a short list sits low, with the free space above it), the list opens showing the bottom, and while
// the user is at the bottom every new message keeps it there. Once the user scrolls up, the view stays
// where it is, also when older messages are put above; reaching the top asks for them (nearTop).

#include <QListView>

class ChatMessageList : public QListView {
    Q_OBJECT

public:
    explicit ChatMessageList(QWidget* parent = nullptr);

    bool isFollowingBottom() const { return m_followBottom; }
    // The free space kept above a list shorter than the view.
    int topGap() const { return viewportMargins().top(); }

Q_SIGNALS:
    // The view came within a screenful of its top: time to read older messages.
    void nearTop();

protected:
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void followScroll(int value);

    bool m_followBottom = true;
    bool m_anchoring = false;
    int m_keepFromBottom = -1; // after rows went in above: the distance from the end to keep
    int m_maximumBefore = 0;
};
