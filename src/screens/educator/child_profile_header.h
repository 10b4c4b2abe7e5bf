#pragma once

// The top of the child's page: the collapsing header with the child's round photo (or a girl's or boy's
// face), the birthday badge and the title "Nome Cognome (età)"; under it the birth line and, when there
// are any, the allergies and notes in a red box. A tap on a photo opens it large, zoomable.

#include "models/child_profile.h"
#include "widgets/collapsing_header.h"

#include <QAbstractButton>
#include <QDate>
#include <QWidget>

class ChildAvatar;
class QLabel;

// The photo and its birthday badge; a button only while there is a photo to open.
class ChildPortrait : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int photoSize = 100;

    explicit ChildPortrait(QWidget* parent = nullptr);

    void setChild(const ChildInfo& info, QDate today);
    ChildAvatar* avatar() const { return m_avatar; }
    // The badge shown ("Compleanno oggi", "Compleanno domani"), or null.
    QWidget* badge() const { return m_badge; }
    QString photoAddress() const { return m_photoAddress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChildAvatar* m_avatar = nullptr;
    QWidget* m_badge = nullptr;
    QString m_photoAddress;
};

class ChildProfileHeader : public CollapsingHeader {
    Q_OBJECT

public:
    static constexpr int expandedHeight = 220;
    static constexpr int barHeight = 56;

    explicit ChildProfileHeader(QWidget* parent = nullptr);

    // A plain bar until the child is known.
    void setChild(const ChildInfo& info, QDate today);
    ChildPortrait* portrait() const { return m_portrait; }

private:
    ChildPortrait* m_portrait = nullptr;
    ChildInfo m_info;
    QDate m_day;
};

// The birth line and the allergies box, at the top of the page's body.
class ChildProfileDetails : public QWidget {
    Q_OBJECT

public:
    explicit ChildProfileDetails(QWidget* parent = nullptr);

    void setChild(const ChildInfo& info, QDate today);

private:
    QLabel* m_bornOn = nullptr;
    QLabel* m_allergies = nullptr;
};

// The photo fitted to the window, zoomable, with a close button in its top-right corner.
void showPhotoDialog(QWidget* page, const QString& address);
