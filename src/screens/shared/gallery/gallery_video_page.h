#pragma once

// One video of the gallery: a white progress circle until the page's player is ready, then the
// moving picture. The player itself belongs to the gallery, which gives it to the page shown.

#include <QWidget>

class ProgressCircle;
class QStackedLayout;
class QVideoWidget;

class GalleryVideoPage : public QWidget {
    Q_OBJECT

public:
    explicit GalleryVideoPage(QWidget* parent = nullptr);

    QVideoWidget* videoWidget() const { return m_video; }
    void setReady(bool ready);
    bool isReady() const;

private:
    QStackedLayout* m_stack;
    ProgressCircle* m_progress;
    QVideoWidget* m_video;
};
