#pragma once

// The photos and videos an activity sheet holds until it saves: "Foto" picks several images at once,
// "Video" one video file, each appended in the order picked; a strip of 100-pixel tiles shows them (a
// photo drawn scaled from its file, a video as a camcorder), each with a small red button that removes it.
// Nothing is read or copied here beyond the thumbnails: the files are uploaded as they are by the save.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

struct ActivityMediaItem {
    QString file;
    QString type; // MediaAsset::photo or MediaAsset::video

    bool operator==(const ActivityMediaItem&) const = default;
};

class ActivityMediaPicker : public QWidget {
    Q_OBJECT

public:
    explicit ActivityMediaPicker(QWidget* parent = nullptr);

    QList<ActivityMediaItem> items() const { return m_items; }
    void append(const ActivityMediaItem& item);
    void removeAt(qsizetype index);

    QPushButton* photoButton() const { return m_photo; }
    QPushButton* videoButton() const { return m_video; }
    // The strip; hidden while nothing is listed.
    QScrollArea* strip() const { return m_strip; }

    // What the two buttons do.
    QCoro::Task<> pickPhotos();
    QCoro::Task<> pickVideo();

Q_SIGNALS:
    void itemsChanged();

private:
    void rebuild();

    QList<ActivityMediaItem> m_items;
    QScrollArea* m_strip = nullptr;
    QHBoxLayout* m_tiles = nullptr;
    QPushButton* m_photo = nullptr;
    QPushButton* m_video = nullptr;
};
